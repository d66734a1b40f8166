#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QVector>

class QTimer;
class QUdpSocket;

// webrtcbin takes one STUN server; a list names several in the order they are to be
// tried. Each list is probed once (a STUN binding request to every entry at once, with
// retransmits) and the first entry in list order that answers is chosen, once every
// entry before it has failed or run out of time. Nothing waits for the choice: a
// connection built before it gathers without STUN (host and relay candidates still
// connect) and takes the server when the choice arrives. A choice older than
// `maxAgeMs` is probed again for the next connection (networks change under a laptop).
//
// Lives on the GUI thread; name lookups run on Qt's lookup threads, sockets are
// non-blocking.
class GstStunSelector : public QObject
{
    Q_OBJECT
public:
    // `timeoutMs`: how long one server has to answer (MIRAVA_STUN_TIMEOUT_MS, default 1000).
    explicit GstStunSelector(int timeoutMs, QObject *parent = nullptr);
    ~GstStunSelector() override;

    // The chosen "host:port" for this list, or empty while it is probed or when no entry
    // answered. Starts the probe when the list has none running and no fresh choice.
    QString serverFor(const QStringList &servers);

    static constexpr int maxAgeMs = 5 * 60 * 1000;
    static int timeoutFromEnvironment();

signals:
    // The probe of `servers` has ended; `server` is empty when none answered.
    void chosen(const QStringList &servers, const QString &server);

private:
    struct Probe;
    void startProbe(const QString &key, const QStringList &servers);
    void sendRequests(Probe *probe);
    void readAnswers(Probe *probe);
    void decide(Probe *probe);

    const int m_timeoutMs;
    QHash<QString, Probe *> m_probes; // by the list joined
};
