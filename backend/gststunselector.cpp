/*
 * Runs one UDP probe for each distinct server list and remembers how it ended. serverFor hands out
 * the remembered choice or starts a probe. From then on the lookup callbacks, the socket and the
 * two timers only move entries out of Pending and call decide, which settles the probe once and
 * emits chosen. All of them share the Probe through a bare pointer that m_probes owns.
 */
#include "gststunselector.h"

#include <QDebug>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

namespace {
// Pending covers both a name still being looked up and a request without an answer.
enum class State { Pending, Answered, Failed };
constexpr quint32 magicCookie = 0x2112A442;
}

struct GstStunSelector::Probe
{
    // One server, kept at its place in the list. Its state leaves Pending once and never returns,
    // so an answer after the deadline changes nothing.
    struct Entry
    {
        QString server;
        QHostAddress address; // null until looked up
        quint16 port = 0;
        QByteArray transaction;
        State state = State::Pending;
        // -1 while no lookup runs; the destructor aborts the others.
        int lookupId = -1;
    };
    QStringList servers;
    QVector<Entry> entries;
    QUdpSocket *socket = nullptr;
    QTimer *retransmit = nullptr;
    QTimer *deadline = nullptr;
    // Restarted by decide, so a choice ages from the decision and not from the start of the probe.
    QElapsedTimer age;
    bool decided = false;
    QString choice;
    int sends = 0;
};

GstStunSelector::GstStunSelector(int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_timeoutMs(timeoutMs)
{
}

GstStunSelector::~GstStunSelector()
{
    for (Probe *probe : qAsConst(m_probes)) {
        for (const Probe::Entry &entry : qAsConst(probe->entries))
            if (entry.lookupId >= 0)
                QHostInfo::abortHostLookup(entry.lookupId);
        delete probe;
    }
}

int GstStunSelector::timeoutFromEnvironment()
{
    bool ok = false;
    // Only 1 to 600000 is taken; unset, unreadable, zero or negative values give 1000.
    const int value = qEnvironmentVariableIntValue("MIRAVA_STUN_TIMEOUT_MS", &ok);
    return ok && value > 0 && value <= 600000 ? value : 1000;
}

QString GstStunSelector::serverFor(const QStringList &servers)
{
    if (servers.isEmpty())
        return QString();
    if (servers.size() == 1)
        return servers.first(); // nothing to choose between
    // Order is part of the key: the same servers listed the other way round get their own probe.
    const QString key = servers.join(QLatin1Char(' '));
    Probe *probe = m_probes.value(key);
    if (!probe) {
        startProbe(key, servers);
        return QString();
    }
    // An empty choice ages too, so a list that nobody answered is tried again after five minutes.
    // A probe still running is left to finish.
    if (probe->decided && probe->age.elapsed() > maxAgeMs) {
        const QString previous = probe->choice;
        m_probes.remove(key);
        delete probe;
        startProbe(key, servers);
        return previous; // until the new probe decides
    }
    return probe->choice;
}

void GstStunSelector::startProbe(const QString &key, const QStringList &servers)
{
    auto *probe = new Probe;
    probe->servers = servers;
    probe->age.start();
    probe->socket = new QUdpSocket(this);
    probe->retransmit = new QTimer(probe->socket);
    probe->deadline = new QTimer(probe->socket);
    // Entered before decide can run below, so a slot on chosen that calls serverFor finds this
    // probe instead of starting a second one.
    m_probes.insert(key, probe);
    if (!probe->socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        qDebug() << "ICE: the STUN probe has no socket:" << probe->socket->errorString();
    connect(probe->socket, &QUdpSocket::readyRead, this, [this, probe] { readAnswers(probe); });
    for (const QString &server : servers) {
        Probe::Entry entry;
        entry.server = server;
        // The last colon splits, so "[::1]:3478" gives port 3478 and, without its brackets, "::1".
        // A name without a colon reads as port 0 and fails below.
        const int colon = server.lastIndexOf(QLatin1Char(':'));
        entry.port = quint16(server.mid(colon + 1).toUInt());
        QString host = server.left(colon);
        if (host.startsWith(QLatin1Char('[')))
            host = host.mid(1, host.size() - 2);
        entry.transaction.resize(12);
        for (int i = 0; i < 12; ++i)
            entry.transaction[i] = char(QRandomGenerator::global()->bounded(256));
        if (entry.port == 0)
            entry.state = State::Failed;
        else if (!entry.address.setAddress(host))
            entry.address = QHostAddress();
        probe->entries.append(entry);
        // The callback keeps the index, not a reference, because appending later entries may move
        // the vector's storage.
        const int index = probe->entries.size() - 1;
        if (entry.state == State::Pending && entry.address.isNull()) {
            probe->entries[index].lookupId = QHostInfo::lookupHost(host, this, [this, probe, index](const QHostInfo &info) {
                Probe::Entry &looked = probe->entries[index];
                looked.lookupId = -1;
                // The socket is bound to IPv4, so the first IPv4 address is taken.
                for (const QHostAddress &address : info.addresses())
                    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                        looked.address = address;
                        break;
                    }
                if (looked.address.isNull() && looked.state == State::Pending) {
                    looked.state = State::Failed;
                    decide(probe);
                } else {
                    // This asks each pending entry that has an address, so the others may get an
                    // extra copy.
                    sendRequests(probe);
                }
            });
        }
    }
    // Requests go out at once and twice more, as a lost datagram is no answer.
    connect(probe->retransmit, &QTimer::timeout, this, [this, probe] {
        sendRequests(probe);
        if (++probe->sends >= 2)
            probe->retransmit->stop();
    });
    // With 1000 ms, copies go out at 333 and 666 ms, leaving the last one 334 ms to be answered.
    // qMax keeps the interval above zero for timeouts under 3 ms.
    probe->retransmit->start(qMax(1, m_timeoutMs / 3));
    probe->deadline->setSingleShot(true);
    connect(probe->deadline, &QTimer::timeout, this, [this, probe] {
        // With nothing left pending, decide must settle: a silent first entry now gives way to a
        // second that answered long ago.
        for (Probe::Entry &entry : probe->entries)
            if (entry.state == State::Pending)
                entry.state = State::Failed;
        decide(probe);
    });
    probe->deadline->start(m_timeoutMs);
    sendRequests(probe);
    decide(probe); // a list whose entries all fail at once
}

void GstStunSelector::sendRequests(Probe *probe)
{
    for (const Probe::Entry &entry : qAsConst(probe->entries)) {
        if (entry.state != State::Pending || entry.address.isNull())
            continue;
        QByteArray request(20, '\0');
        qToBigEndian<quint16>(0x0001, request.data());     // binding request
        qToBigEndian<quint16>(0, request.data() + 2);      // no attributes
        qToBigEndian<quint32>(magicCookie, request.data() + 4);
        // Each copy carries the same transaction, so an answer to any of them counts.
        std::copy(entry.transaction.begin(), entry.transaction.end(), request.begin() + 8);
        probe->socket->writeDatagram(request, entry.address, entry.port);
    }
}

void GstStunSelector::readAnswers(Probe *probe)
{
    while (probe->socket->hasPendingDatagrams()) {
        const QByteArray answer = probe->socket->receiveDatagram(1500).data();
        // The size is checked first, as the reads below reach up to byte 19.
        if (answer.size() < 20 || qFromBigEndian<quint16>(answer.constData()) != 0x0101
            || qFromBigEndian<quint32>(answer.constData() + 4) != magicCookie)
            continue; // not a binding success: nobody we asked, or a refusal
        const QByteArray transaction = answer.mid(8, 12);
        for (Probe::Entry &entry : probe->entries)
            if (entry.transaction == transaction && entry.state == State::Pending)
                entry.state = State::Answered;
    }
    decide(probe);
}

void GstStunSelector::decide(Probe *probe)
{
    if (probe->decided)
        return;
    QString choice;
    // Failed, Pending, Answered has to wait for the second entry; Failed, Answered, Pending
    // settles on the second at once.
    for (const Probe::Entry &entry : qAsConst(probe->entries)) {
        if (entry.state == State::Pending)
            return; // an earlier entry may still answer
        if (entry.state == State::Answered) {
            choice = entry.server;
            break;
        }
    }
    probe->decided = true;
    probe->choice = choice;
    probe->age.restart();
    probe->retransmit->stop();
    probe->deadline->stop();
    probe->socket->close();
    if (choice.isEmpty())
        qDebug() << "ICE: no STUN server of" << probe->servers.size() << "answered";
    else
        qDebug() << "ICE: STUN server" << choice << "answers";
    emit chosen(probe->servers, choice);
}
