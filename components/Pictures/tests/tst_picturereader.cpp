// The guard on other people's pictures: what the header announces decides before any
// decode, and what passes is decoded at the size it is shown.
#include "picturereader.h"
#include "pictureprovider.h"
#include "pictureresponse.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

namespace {

// The CRC-32 that PNG chunks end with, worked out bit by bit. The mask 0 - (crc & 1) is all ones
// when the lowest bit is set and zero otherwise, so the polynomial is mixed in only for a set bit.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Builds one PNG chunk: the length, four letters of type, the data and the checksum. The length
// counts the data alone, while the checksum covers type and data, so an empty IEND chunk is 12
// bytes with a length of 0.
QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray out(4, 0);
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, 0);
    qToBigEndian(crc32(body), crc.data());
    return out + body + crc;
}

// A PNG whose header announces the size and whose data is `idat` (1-bit grey, so a
// real all-zero picture of any size is a few hundred times smaller than its rows).
QByteArray announcing(int width, int height, const QByteArray &idat)
{
    // Width takes bytes 0 to 3 and height bytes 4 to 7, both big-endian. The last three bytes stay
    // 0: standard compression and filtering, no interlacing.
    QByteArray ihdr(13, 0);
    qToBigEndian(quint32(width), ihdr.data());
    qToBigEndian(quint32(height), ihdr.data() + 4);
    ihdr[8] = 1;   // bit depth
    ihdr[9] = 0;   // greyscale
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", {});
}

// A complete, valid picture in a single colour, written by Qt's own encoder, for the cases that
// must really decode.
QByteArray encoded(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Serves fixed files over HTTP/1.0 on loopback: path -> (status, body, declared length).
class PictureServer : public QObject
{
public:
    // A `declared` below 0 sends the body's true size as Content-Length; any other value is sent
    // as it is, even when it does not match the body.
    struct File { int status; QByteArray body; qint64 declared; };
    QHash<QByteArray, File> files;

    PictureServer()
    {
        // No port is named, so the system picks a free one; url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
    }

private:
    // A request may arrive in several pieces. They are gathered for each socket until the blank
    // line that ends the headers, and only then answered.
    void answer(QTcpSocket *socket)
    {
        QByteArray &seen = m_seen[socket];
        seen += socket->readAll();
        if (!seen.contains("\r\n\r\n"))
            return;
        // The request line reads like "GET /photo.png HTTP/1.1", so the second word is the path.
        const QByteArray path = seen.split(' ').value(1);
        const File file = files.value(path, File{404, "no such file", -1});
        socket->write("HTTP/1.0 " + QByteArray::number(file.status) + " X\r\nContent-Type: image/png\r\n"
                      + "Content-Length: " + QByteArray::number(file.declared >= 0 ? file.declared : file.body.size())
                      + "\r\n\r\n" + file.body);
        // Closes only after the written data has gone out.
        socket->disconnectFromHost();
        // `seen` refers to the entry removed here, so it must not be used after this line.
        m_seen.remove(socket);
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_seen;
};

} // namespace

// Four table-driven tests that widen step by step: the reader alone, the parsing of data
// addresses, the provider with addresses that need no network, and the provider with a local
// server. Qt Test feeds each test the rows of the function with the same name plus _data.
class TestPictureReader : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void dataUrl_data();
    void dataUrl();
    void provider_data();
    void provider();
    void network_data();
    void network();
};

void TestPictureReader::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxSide");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("decoded");   // invalid: refused or failed
    // A piece of the expected message; empty means the picture must decode.
    QTest::addColumn<QString>("error");

    const QSize photo(192, 192);
    // The header alone decides: these data would take gigabytes and seconds to inflate.
    QTest::newRow("30000 x 30000 refused") << announcing(30000, 30000, "junk") << 2048 << photo
                                           << QSize() << "refused a picture of 30000 x 30000: above the bound of 2048 x 2048";
    // One pixel over on one side only, here and in the next row: each side is held to the bound by
    // itself.
    QTest::newRow("too wide") << announcing(2049, 16, "junk") << 2048 << photo << QSize() << "refused a picture of 2049 x 16";
    QTest::newRow("too high") << announcing(16, 2049, "junk") << 2048 << photo << QSize() << "refused a picture of 16 x 2049";
    QTest::newRow("the caller's lower bound") << encoded(300, 300, "PNG") << 256 << photo << QSize()
                                              << "refused a picture of 300 x 300: above the bound of 256 x 256";
    // The caller asks for 100000, which is cut to 2048, so 4096 is still refused.
    QTest::newRow("no bound above the ceiling") << announcing(4096, 4096, "junk") << 100000 << photo << QSize()
                                                << "above the bound of 2048 x 2048";
    // Within the bound: decoded at the shown size, never grown.
    QTest::newRow("at the bound, shown small") << encoded(2048, 2048, "PNG") << 2048 << photo << photo << "";
    // The ratios are 0.1 for the width and 0.2 for the height. The larger one is used, so the
    // result covers 100 x 100 and keeps its 2:1 shape.
    QTest::newRow("JPEG, shown small") << encoded(1000, 500, "JPEG") << 2048 << QSize(100, 100) << QSize(200, 100) << "";
    // Covering 192 x 192 would take a scale of 6, so the picture keeps its own size.
    QTest::newRow("smaller than shown") << encoded(64, 32, "PNG") << 2048 << photo << QSize(64, 32) << "";
    // A height of 0 is left free: 100 / 800 gives 0.125, and 400 becomes 50.
    QTest::newRow("one side given") << encoded(800, 400, "PNG") << 2048 << QSize(100, 0) << QSize(100, 50) << "";
    // A default QSize has sides of -1, so no scale results and the picture is decoded whole.
    QTest::newRow("no size given") << encoded(800, 400, "PNG") << 2048 << QSize() << QSize(800, 400) << "";
    // Not pictures.
    QTest::newRow("text") << QByteArray("<html>hello</html>") << 2048 << photo << QSize() << "the picture's header gives no size";
    QTest::newRow("empty") << QByteArray() << 2048 << photo << QSize() << "the picture's header gives no size";
    // Whether Qt knows SVG depends on the plugins installed. It is refused either way, but the
    // message differs.
    QTest::newRow("a drawing") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>") << 2048
                               << photo << QSize()
                               << (QImageReader::supportedImageFormats().contains("svg") ? "refused a picture in the svg format"
                                                                                         : "the picture's header gives no size");
    // 100 x 100 passes the bound, so this row gets as far as the decode and fails there.
    QTest::newRow("header then junk") << announcing(100, 100, "junk") << 2048 << photo << QSize() << "the picture does not decode";
}

void TestPictureReader::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxSide);
    QFETCH(QSize, shown);
    QFETCH(QSize, decoded);
    QFETCH(QString, error);

    const PictureReader::Result result = PictureReader::read(bytes, maxSide, shown);
    if (error.isEmpty()) {
        QCOMPARE(result.error, QString());
        QCOMPARE(result.image.size(), decoded);
    } else {
        // Only a part is compared, since some messages end in Qt's own error text or in the bound.
        QVERIFY2(result.error.startsWith(error) || result.error.contains(error), qPrintable(result.error));
        QVERIFY(result.image.isNull());
    }
}

void TestPictureReader::dataUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("bytes");   // null: refused
    // Only the address is checked at this stage, so the bytes need not be a picture.
    QTest::newRow("png") << "data:image/png;base64,aGVsbG8=" << QByteArray("hello");
    QTest::newRow("upper case") << "DATA:IMAGE/JPEG;BASE64,aGVsbG8=" << QByteArray("hello");
    // "<" is not in the base64 alphabet, so the whole address is refused.
    QTest::newRow("not base64") << "data:image/png;base64,<svg>" << QByteArray();
    QTest::newRow("not a picture") << "data:text/html;base64,aGVsbG8=" << QByteArray();
    // The type is a picture, but there is no ";base64" in front of the comma.
    QTest::newRow("plain text data") << "data:image/svg+xml,<svg/>" << QByteArray();
    QTest::newRow("network") << "http://127.0.0.1/x.png" << QByteArray();
}

void TestPictureReader::dataUrl()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, bytes);
    QByteArray out;
    QString error;
    // A null array in the row stands for a refusal. The output must then stay empty and an error
    // must be given; on success it is the other way round.
    QCOMPARE(PictureReader::decodeDataUrl(address, &out, &error), !bytes.isNull());
    QCOMPARE(out, bytes.isNull() ? QByteArray() : bytes);
    QCOMPARE(error.isEmpty(), !bytes.isNull());
}

void TestPictureReader::provider_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QSize>("texture");
    QTest::addColumn<QString>("error");
    const QString bomb = QString::fromLatin1(announcing(30000, 30000, "junk").toBase64());
    const QString photo = QString::fromLatin1(encoded(640, 480, "PNG").toBase64());
    // 640 x 480 shown at 192 x 192 gives ratios of 0.3 and 0.4; with 0.4 the texture is 256 x 192.
    QTest::newRow("photo") << "2048/data:image/png;base64," + photo << QSize(256, 192) << "";
    QTest::newRow("bomb") << "2048/data:image/png;base64," + bomb << QSize()
                          << "Pictures: refused a picture of 30000 x 30000: above the bound of 2048 x 2048";
    // The height of 480 would fit, but the width of 640 is above 600.
    QTest::newRow("the caller's bound") << "600/data:image/png;base64," + photo << QSize()
                                        << "Pictures: refused a picture of 640 x 480: above the bound of 600 x 600";
    // "undefined" does not convert to a number, so the bound becomes the largest one, as the 2048
    // in the message shows.
    QTest::newRow("a bound that is no number") << "undefined/data:image/png;base64," + bomb << QSize() << "above the bound of 2048 x 2048";
    QTest::newRow("not an address") << "2048/nothing" << QSize() << "Pictures: not a data: or http(s): picture address";
}

void TestPictureReader::provider()
{
    QFETCH(QString, id);
    QFETCH(QSize, texture);
    QFETCH(QString, error);
    PictureProvider provider;
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, QSize(192, 192)));
    // The spy can be attached after the request because the provider only queues start(); nothing
    // runs until wait() turns the event loop.
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    QVERIFY(finished.count() || finished.wait(5000));
    QVERIFY2(response->errorString().contains(error), qPrintable(response->errorString()));
    // Every text contains the empty string, so the check above passes for any error when none is
    // expected. This one catches that.
    QCOMPARE(response->errorString().isEmpty(), error.isEmpty());
    std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
    // A refused picture has no valid texture size; an invalid QSize stands for that on both sides.
    QCOMPARE(factory && factory->textureSize().isValid() ? factory->textureSize() : QSize(), texture);
}

void TestPictureReader::network_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QSize>("texture");
    QTest::addColumn<QString>("error");
    QTest::newRow("a picture") << QByteArray("/photo.png") << QSize(256, 192) << "";
    QTest::newRow("a bomb, given up at its header") << QByteArray("/bomb.png") << QSize()
                                                    << "Pictures: refused a picture of 30000 x 30000";
    // The body is a small real picture, but its declared length is one byte above MaxBytes, so the
    // Content-Length alone has it refused.
    QTest::newRow("a file too heavy") << QByteArray("/heavy.png") << QSize() << "Pictures: refused a picture file of more than";
    QTest::newRow("not found") << QByteArray("/missing.png") << QSize() << "Pictures: the picture did not come";
    // The download itself succeeds; the refusal comes from the reader, on the pool.
    QTest::newRow("not a picture") << QByteArray("/page.html") << QSize() << "Pictures: the picture's header gives no size";
    // The empty path makes network() use an ftp address in place of the server's.
    QTest::newRow("another scheme") << QByteArray() << QSize() << "Pictures: not a data: or http(s): picture address";
}

void TestPictureReader::network()
{
    QFETCH(QByteArray, path);
    QFETCH(QSize, texture);
    QFETCH(QString, error);
    PictureServer server;
    server.files.insert("/photo.png", {200, encoded(640, 480, "PNG"), -1});
    // The header first, then more than the whole bound's worth of rows that never need to come.
    server.files.insert("/bomb.png", {200, announcing(30000, 30000, QByteArray(4 << 20, 'x')), -1});
    server.files.insert("/heavy.png", {200, encoded(16, 16, "PNG"), PictureResponse::MaxBytes + 1});
    server.files.insert("/page.html", {200, "<html>hello</html>", -1});
    const QString address = path.isEmpty() ? QStringLiteral("ftp://127.0.0.1/x.png") : server.url(path.constData());
    PictureProvider provider;
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse("2048/" + address, QSize(192, 192)));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    QVERIFY(finished.wait(10000));
    QVERIFY2(response->errorString().contains(error), qPrintable(response->errorString()));
    QCOMPARE(response->errorString().isEmpty(), error.isEmpty());
    std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
    QCOMPARE(factory && factory->textureSize().isValid() ? factory->textureSize() : QSize(), texture);
    // Lets events that are already waiting run, so that a second `finished` would be counted by
    // the check below.
    QTest::qWait(0);
    QCOMPARE(finished.count(), 1);
}

// The texture factory needs a GUI application; no window is opened.
int main(int argc, char **argv)
{
    // The platform is read when the application object is constructed, so it has to be set before
    // that. A value already in the environment is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestPictureReader test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_picturereader.moc"
