#include "urlschemeregistration.h"

#include <QDir>
#include <QSettings>

UrlSchemeRegistration::UrlSchemeRegistration() = default;
UrlSchemeRegistration::~UrlSchemeRegistration() = default;

void UrlSchemeRegistration::registerProgram(const QString &programPath)
{
    const QString nativePath = QDir::toNativeSeparators(programPath);
    m_registry.reset(new QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\"),
                                   QSettings::NativeFormat));
    // Registry key names ignore case: this key is the scheme mirava.
    m_registry->beginGroup(QStringLiteral("Mirava"));
    m_registry->setValue(QStringLiteral("Default"), QStringLiteral("URL:mirava Protocol"));
    m_registry->setValue(QStringLiteral("DefaultIcon/Default"), QString());
    m_registry->setValue(QStringLiteral("URL Protocol"), QString());
    // The trailing %1 stays as written: the shell puts the opened address there.
    const QString command = QStringLiteral("\"%1\"").arg(nativePath, 0, QLatin1Char(' '))
                            + QStringLiteral(" \"%1\"");
    m_registry->setValue(QStringLiteral("shell/open/command/Default"), command);
    m_registry->endGroup();
}
