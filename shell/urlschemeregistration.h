#pragma once

#include <QString>

#include <memory>

class QSettings;

// Registers this program as the handler of mirava:// addresses for the current user, at
// every start, so that a moved program re-points the scheme at its new place.
// Windows: the per-user registry classes. Elsewhere: a desktop entry made the default
// handler of x-scheme-handler/mirava.
class UrlSchemeRegistration
{
public:
    UrlSchemeRegistration();
    ~UrlSchemeRegistration();

    void registerProgram(const QString &programPath);

private:
    // The registry stays open until start-up ends.
    std::unique_ptr<QSettings> m_registry;
};
