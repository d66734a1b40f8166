#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

namespace QKeychain {
class Job;
}

// Credentials in the platform's protected store (Secret Service, Credential Manager),
// never in plain files.
//
// The interface reads settings synchronously, yet a store may be slow, prompt for a
// password or never answer. So: values are cached in memory; writes go out
// asynchronously and update the cache at once; a read that misses the cache waits for
// the store in a nested event loop bounded by a timeout (user input is held back
// meanwhile). A store that fails or times out is given up for the rest of the run: one
// log line, and values live in memory only. Jobs are not children of the store: one
// that never returns must not be destroyed under the store's feet; it ends itself.
class PasswordStore : public QObject
{
    Q_OBJECT
public:
    explicit PasswordStore(const QString &service, QObject *parent = nullptr, int timeoutMs = 3000);

    void prefetch(const QString &key);
    QString read(const QString &key);
    void write(const QString &key, const QString &value);
    // Gives pending writes a bounded chance to land before the process goes.
    void finishPending();

signals:
    void settled();

private:
    void startRead(const QString &key);
    bool wait(const std::function<bool()> &done);
    void giveUp(const char *reason);

    QString m_service;
    int m_timeoutMs;
    bool m_available = true;
    QHash<QString, QString> m_cache;
    QHash<QString, int> m_pendingReads;
    int m_pendingWrites = 0;
    int m_nextTicket = 0;
};
