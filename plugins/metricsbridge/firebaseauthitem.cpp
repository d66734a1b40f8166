/*
 * Signs a user in by one of two routes. For a web sign-in, signIn() opens a page in the system
 * browser and its work here ends. For a phone, verifyPhoneNumber() asks the server at m_url for a
 * code and reports a verification id; a later signIn() carrying that id goes to verifyPhoneCode(),
 * which trades id and code for a token. The phone requests are answered asynchronously, and
 * failures on that route are reported through phoneFailed.
 */
#include "firebaseauthitem.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

namespace {
// A phone server that never answers must not leave the form waiting for ever.
constexpr int kPhoneRequestTimeoutMs = 20000;

// An empty or relative address has no scheme, so it fails this check too.
bool isWebAddress(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}
} // namespace

FirebaseAuthItem::FirebaseAuthItem(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void FirebaseAuthItem::setUrl(const QString &url)
{
    m_url = url;
}

QString FirebaseAuthItem::normalisedPhoneNumber(const QString &phone)
{
    // "+1-684-5551234" matches; "1684", "+1--684" and "+1-" do not.
    static const QRegularExpression shape(QStringLiteral("^\\+\\d+(-\\d+)*$"));
    if (!shape.match(phone).hasMatch())
        return QString();
    // "+1-684-5551234" becomes "+16845551234": 12 characters, so 11 digits once the "+" is taken
    // off the count.
    QString digits = phone;
    digits.remove(QLatin1Char('-'));
    // E.164 allows at most 15 digits after the "+".
    if (digits.size() - 1 > 15)
        return QString();
    return digits;
}

QNetworkReply *FirebaseAuthItem::post(const QString &path, const QJsonObject &body)
{
    // Created at the first request and reused; being a child of this item, it is deleted with it.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    // Path and address are joined as plain text and the paths begin with a slash, so m_url is
    // expected to end without one.
    QNetworkRequest request(QUrl(m_url + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-Requested-With", "XMLHttpRequest");
    // When the time runs out Qt aborts the request and still emits finished, with an error, so the
    // callers' handlers run and report it.
    request.setTransferTimeout(kPhoneRequestTimeoutMs);
    return m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// Prefers the server's own "error" text, cut to 200 characters. readAll() consumes the body, so a
// second call on the same reply would no longer find that text.
QString FirebaseAuthItem::serverError(QNetworkReply *reply)
{
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    const QString error = answer.value(QStringLiteral("error")).toString();
    if (!error.isEmpty())
        return error.left(200);
    // Without an HTTP answer, as when the connection is refused, the attribute is missing and
    // toInt() gives 0, so Qt's text is used. A 503 with no error field gives "status 503".
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status ? QStringLiteral("status %1").arg(status) : reply->errorString();
}

void FirebaseAuthItem::verifyPhoneNumber(const QString &phone)
{
    const QString number = normalisedPhoneNumber(phone);
    if (number.isEmpty()) {
        qDebug() << "FirebaseAuth.verifyPhoneNumber: refused: not \"+\" and digits";
        emit phoneFailed(QStringLiteral("not a phone number"));
        return;
    }
    // The address must have been set through url beforehand, as this method takes none.
    if (!isWebAddress(QUrl(m_url))) {
        qDebug() << "FirebaseAuth.verifyPhoneNumber: no server address to send the code";
        emit phoneFailed(QStringLiteral("no server address"));
        return;
    }
    QNetworkReply *reply = post(QStringLiteral("/auth/phone/code"), { { QStringLiteral("phone"), number } });
    // With this item as the context, the handler is dropped if the item is destroyed before the
    // answer comes.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Deletion waits for the event loop, so the reply can still be read below, and each return
        // path is covered.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            const QString error = serverError(reply);
            qDebug() << "FirebaseAuth.verifyPhoneNumber: the server sent no code:" << error;
            emit phoneFailed(error);
            return;
        }
        const QString id = QJsonDocument::fromJson(reply->readAll()).object()
                               .value(QStringLiteral("verification_id")).toString();
        // A body that is not a JSON object parses to an empty one and so ends here as well.
        if (id.isEmpty()) {
            qDebug() << "FirebaseAuth.verifyPhoneNumber: the answer has no verification id";
            emit phoneFailed(QStringLiteral("no verification id"));
            return;
        }
        qDebug() << "FirebaseAuth.verifyPhoneNumber: code sent";
        emit phoneCodeSent(id);
    });
}

void FirebaseAuthItem::verifyPhoneCode(const QString &base, const QJsonObject &params)
{
    // A given address also replaces m_url for later requests; an empty one keeps the address
    // already set.
    if (!base.isEmpty())
        setUrl(base);
    if (!isWebAddress(QUrl(m_url))) {
        qDebug() << "FirebaseAuth.signIn: no server address to check the phone code";
        emit phoneFailed(QStringLiteral("no server address"));
        return;
    }
    // The code may come from QML as a number: QJsonValue::toString() would give an empty string
    // for it, while going through a variant turns 123456 into "123456". The id is taken only as a
    // string.
    const QJsonObject body {
        { QStringLiteral("verification_id"), params.value(QStringLiteral("verification_id")).toString() },
        { QStringLiteral("verification_code"), params.value(QStringLiteral("verification_code")).toVariant().toString() },
    };
    QNetworkReply *reply = post(QStringLiteral("/auth/phone/verify"), body);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            const QString error = serverError(reply);
            qDebug() << "FirebaseAuth.signIn: the server refused the phone code:" << error;
            emit phoneFailed(error);
            return;
        }
        const QString token = QJsonDocument::fromJson(reply->readAll()).object()
                                  .value(QStringLiteral("token")).toString();
        if (token.isEmpty()) {
            qDebug() << "FirebaseAuth.signIn: the answer has no sign-in token";
            emit phoneFailed(QStringLiteral("no sign-in token"));
            return;
        }
        qDebug() << "FirebaseAuth.signIn: phone verified";
        // Listeners hear phoneCompleted first and receive the token right after it, in the same
        // handler.
        emit phoneCompleted();
        // The token is the credential the sign-in record sends, as a web sign-in gives it.
        const QJsonObject result { { QStringLiteral("password"), token } };
        emit didSignIn(QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)));
    });
}

void FirebaseAuthItem::signIn(const QJsonObject &params)
{
    const QString url = params.value(QStringLiteral("url")).toString();
    const QString network = params.value(QStringLiteral("network")).toString();
    // A phone sign-in without a verification id is not checked here; it takes the browser route
    // like any other network.
    if (network == QLatin1String("phone") && params.contains(QStringLiteral("verification_id"))) {
        verifyPhoneCode(url, params);
        return;
    }
    // For network "abc" this appends "/#abc/firebase". What follows the "#" is a fragment, which
    // the page can read but the browser does not send to the server.
    const QUrl address(url + QStringLiteral("/#") + network + QStringLiteral("/firebase"), QUrl::TolerantMode);

    // Only web pages go to the browser: a configured address with another scheme
    // (file:, a custom handler) must not turn sign-in into opening arbitrary things.
    if (!isWebAddress(address))
        return;
    QDesktopServices::openUrl(address);
}

void FirebaseAuthItem::signOut()
{
}
