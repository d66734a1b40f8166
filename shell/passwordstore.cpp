/*
 * Puts a memory cache in front of asynchronous QtKeychain jobs. read() starts a job on a miss and
 * waits for it, while write() changes the cache first and lets its job run on. Every finished job
 * emits settled, upon which wait() checks its condition again. m_pendingReads maps a key to the
 * ticket of its read in flight, so a late answer can be told from a current one. Once giveUp() has
 * cleared m_available, no further job starts.
 */
#include "passwordstore.h"

#include <QEventLoop>
#include <QTimer>

#include <qt5keychain/keychain.h>

PasswordStore::PasswordStore(const QString &service, QObject *parent, int timeoutMs)
    : QObject(parent)
    , m_service(service)
    , m_timeoutMs(timeoutMs)
{
}

void PasswordStore::prefetch(const QString &key)
{
    if (m_available && !m_cache.contains(key) && !m_pendingReads.contains(key))
        startRead(key);
}

QString PasswordStore::read(const QString &key)
{
    if (m_cache.contains(key))
        return m_cache.value(key);
    if (!m_available)
        return QString();
    // Joins a read that an earlier prefetch() has under way instead of starting a second one.
    prefetch(key);
    if (!wait([this, key] { return !m_pendingReads.contains(key); })) {
        giveUp("Credential store did not answer in time; passwords are kept in memory for this run");
        // Without its ticket, an answer that still arrives is discarded.
        m_pendingReads.remove(key);
    }
    return m_cache.value(key);
}

void PasswordStore::write(const QString &key, const QString &value)
{
    // Repeating a known value costs no job; this includes clearing a password already known to be
    // absent.
    if (m_available && m_cache.contains(key) && m_cache.value(key) == value && !m_pendingReads.contains(key))
        return;
    // A read still on its way must not overwrite what the interface just stored.
    m_pendingReads.remove(key);
    m_cache.insert(key, value);
    if (!m_available)
        return;

    QKeychain::Job *job;
    // An empty value is kept as the absence of an entry, and a missing entry reads back as empty
    // text.
    if (value.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(m_service);
    } else {
        auto *writeJob = new QKeychain::WritePasswordJob(m_service);
        writeJob->setTextData(value);
        job = writeJob;
    }
    job->setAutoDelete(true);
    // Without a protected store the job has to fail rather than fall back to plain text.
    job->setInsecureFallback(false);
    job->setKey(key);
    ++m_pendingWrites;
    connect(job, &QKeychain::Job::finished, this, [this, deleting = value.isEmpty()](QKeychain::Job *done) {
        --m_pendingWrites;
        const QKeychain::Error error = done->error();
        // Deleting an entry that does not exist has reached its goal and is no failure of the
        // store.
        if (error != QKeychain::NoError && !(deleting && error == QKeychain::EntryNotFound))
            giveUp("Credential store unavailable; passwords are kept in memory for this run");
        emit settled();
    });
    job->start();
}

void PasswordStore::finishPending()
{
    if (m_pendingWrites == 0)
        return;
    qInfo("Waiting for the credential store to confirm the last change");
    if (!wait([this] { return m_pendingWrites == 0; }))
        qWarning("Credential store did not confirm the last change before exit");
}

void PasswordStore::startRead(const QString &key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    // Tickets start at 1 because value() returns 0 for a key without a pending read, so a removed
    // entry does not match.
    const int ticket = ++m_nextTicket;
    m_pendingReads.insert(key, ticket);
    connect(job, &QKeychain::Job::finished, this, [this, key, ticket](QKeychain::Job *done) {
        // Superseded by a write or given up after a timeout.
        if (m_pendingReads.value(key) != ticket) {
            emit settled();
            return;
        }
        m_pendingReads.remove(key);
        const QKeychain::Error error = done->error();
        if (error == QKeychain::NoError) {
            m_cache.insert(key, static_cast<QKeychain::ReadPasswordJob *>(done)->textData());
        } else if (error == QKeychain::EntryNotFound) {
            // Caching the absence spares later reads another question to the store.
            m_cache.insert(key, QString());
        } else {
            giveUp("Credential store unavailable; passwords are kept in memory for this run");
        }
        emit settled();
    });
    job->start();
}

bool PasswordStore::wait(const std::function<bool()> &done)
{
    if (done())
        return true;
    QEventLoop loop;
    // The signal comes for any job, not just the awaited one, hence the new check. With the loop
    // as context, the connection ends with it and the captured references do not outlive this
    // call.
    connect(this, &PasswordStore::settled, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(m_timeoutMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done();
}

void PasswordStore::giveUp(const char *reason)
{
    // Jobs already under way may fail as well; only the first failure is logged.
    if (!m_available)
        return;
    m_available = false;
    qWarning("%s", reason);
}
