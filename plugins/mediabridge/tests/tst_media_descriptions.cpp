// What a remote description may ask of the backend: one from another room member is
// handled on the interface thread, so its size and its m-lines are bounded, and a
// description beyond the bounds is refused through `error` without touching the connection.
#include "rtcpeerconnection.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

class TestMediaDescriptions : public QObject
{
    Q_OBJECT
private slots:
    void boundsOfOneDescription_data();
    void boundsOfOneDescription();
    void renegotiationsDoNotAddUp();
};

// A browser-like offer with `mlines` video m-lines, each naming a stream of its own, and
// `padding` extra attribute lines in each (what a hostile sender fills a description with).
static QString offer(int mlines, int padding, int firstMid = 0)
{
    QString sdp = "v=0\r\no=- 4611731400430051336 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
                  "a=msid-semantic: WMS *\r\n";
    QStringList bundle;
    for (int i = 0; i < mlines; ++i)
        bundle << QString::number(firstMid + i);
    sdp += "a=group:BUNDLE " + bundle.join(' ') + "\r\n";
    for (int i = 0; i < mlines; ++i) {
        const int mid = firstMid + i;
        sdp += QStringLiteral("m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtcp:9 IN IP4 0.0.0.0\r\n"
                              "a=ice-ufrag:abcd\r\na=ice-pwd:abcdefghijklmnopqrstuvwx\r\n"
                              "a=fingerprint:sha-256 12:34:56:78:9A:BC:DE:F0:12:34:56:78:9A:BC:DE:F0:"
                              "12:34:56:78:9A:BC:DE:F0:12:34:56:78:9A:BC:DE:F0\r\n"
                              "a=setup:actpass\r\na=sendonly\r\na=rtcp-mux\r\na=mid:%1\r\na=msid:s%1 v%1\r\n"
                              "a=rtpmap:96 VP8/90000\r\n").arg(mid);
        for (int p = 0; p < padding; ++p)
            sdp += QStringLiteral("a=x-padding:%1\r\n").arg(p, 90, 10, QLatin1Char('0'));
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject { { "type", "offer" }, { "sdp", sdp } }).toJson());
}

static int mlinesOf(const QString &descriptionJson)
{
    const QString sdp = QJsonDocument::fromJson(descriptionJson.toUtf8()).object().value("sdp").toString();
    return sdp.count(QRegularExpression("(^|\n)m="));
}

void TestMediaDescriptions::boundsOfOneDescription_data()
{
    QTest::addColumn<int>("mlines");
    QTest::addColumn<int>("padding");
    QTest::addColumn<QString>("refusal"); // empty: answered
    QTest::newRow("2 000 m-lines") << 2000 << 0 << "the description has too many media sections";
    QTest::newRow("65 m-lines") << 65 << 0 << "the description has too many media sections";
    QTest::newRow("64 m-lines, answered") << 64 << 0 << "";
    QTest::newRow("2 m-lines in 1 MB") << 2 << 5500 << "the description is too long";
    QTest::newRow("2 m-lines in 900 kB, answered") << 2 << 4700 << "";
}

void TestMediaDescriptions::boundsOfOneDescription()
{
    QFETCH(int, mlines);
    QFETCH(int, padding);
    QFETCH(QString, refusal);
    RTCPeerConnection connection;
    QVERIFY2(connection.pluginInterface(), "the backend is found");
    QSignalSpy errors(&connection, &RTCPeerConnection::error);
    QSignalSpy answers(&connection, &RTCPeerConnection::localDescription);
    QSignalSpy streams(&connection, &RTCPeerConnection::addStream);
    connection.setRemoteDescription(offer(mlines, padding));
    connection.createAnswer();
    if (refusal.isEmpty()) {
        QTRY_COMPARE(answers.count(), 1);
        QCOMPARE(mlinesOf(answers.at(0).at(0).toString()), mlines);
        QTRY_COMPARE(streams.count(), mlines);
        QCOMPARE(errors.count(), 0);
    } else {
        // The refusal, then createAnswer's own: nothing was taken from the offer.
        QTRY_COMPARE(errors.count(), 2);
        const QJsonObject first = QJsonDocument::fromJson(errors.at(0).at(0).toString().toUtf8()).object();
        QCOMPARE(first.value("operation").toString(), QStringLiteral("setRemoteDescription"));
        QCOMPARE(first.value("message").toString(), refusal);
        QCOMPARE(QJsonDocument::fromJson(errors.at(1).at(0).toString().toUtf8()).object().value("operation").toString(),
                 QStringLiteral("createAnswer"));
        QCOMPARE(answers.count(), 0);
        QCOMPARE(streams.count(), 0);
    }
    connection.close();
}

// Each offer may bring new mids; the connection's transceivers stay within the same bound.
void TestMediaDescriptions::renegotiationsDoNotAddUp()
{
    RTCPeerConnection connection;
    QSignalSpy errors(&connection, &RTCPeerConnection::error);
    QSignalSpy answers(&connection, &RTCPeerConnection::localDescription);
    connection.setRemoteDescription(offer(40, 0));
    connection.createAnswer();
    QTRY_COMPARE(answers.count(), 1);
    connection.setRemoteDescription(offer(40, 0, 40)); // 40 more mids: 80 in all
    QTRY_COMPARE(errors.count(), 1);
    const QJsonObject refused = QJsonDocument::fromJson(errors.at(0).at(0).toString().toUtf8()).object();
    QCOMPARE(refused.value("operation").toString(), QStringLiteral("setRemoteDescription"));
    QCOMPARE(refused.value("message").toString(), QStringLiteral("the description has too many media sections"));
    connection.close();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestMediaDescriptions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_media_descriptions.moc"
