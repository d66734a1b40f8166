/*
 * Gathers form parts and sends them as one multipart HTTP request. append() stores parts in
 * m_parts; submit() takes the whole list, turns each entry into a text or file part by looking at
 * its disposition, and hands the body to a network manager. The result arrives later, through
 * handlers on the reply that emit progress, complete or failed; only a refused address emits
 * failed before submit() returns.
 */
#include "fieldsformdata.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QUrl>

#include <utility>

namespace {

// Milliseconds that may pass without any data moving before Qt aborts the request.
const int transferTimeoutMs = 60000;

QString localPath(const QString &value)
{
    const QUrl url(value, QUrl::TolerantMode);
    return url.isLocalFile() ? url.toLocalFile() : value;
}

} // namespace

FieldsFormData::FieldsFormData(QObject *parent)
    : QObject(parent)
{
}

void FieldsFormData::append(const QString &name, const QString &value, const QString &disposition)
{
    // Line breaks would let a value smuggle extra headers into the part.
    QString clean = disposition;
    clean.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    m_parts.append({ name, value, clean });
}

// The engine's manager carries the session cookie of the sign-in.
QNetworkAccessManager *FieldsFormData::networkAccessManager()
{
    if (QQmlEngine *engine = qmlEngine(this))
        if (QNetworkAccessManager *manager = engine->networkAccessManager())
            return manager;
    // An object created outside QML has no engine. It then gets a manager of its own, made on
    // first need, reused by later submits and deleted with this object.
    if (!m_ownManager)
        m_ownManager = new QNetworkAccessManager(this);
    return m_ownManager;
}

void FieldsFormData::submit(const QString &url, const QString &method)
{
    const QUrl address(url, QUrl::TolerantMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qDebug() << "FormData: refusing an address that is not http or https";
        // A refused submit uses up its parts too, so they cannot turn up in the next form.
        m_parts.clear();
        emit failed(0, QString());
        return;
    }

    // Matches a disposition such as form-data; name="photo"; filename="a.png". The value of such a
    // part is the place of a file, not text to send.
    static const QRegularExpression fileDisposition(QStringLiteral(";\\s*filename\\s*="));
    QMimeDatabase mimes;
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // The parts belong to this submit only; the next one starts empty.
    const QList<Part> parts = std::exchange(m_parts, {});
    for (const Part &p : parts) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, p.disposition);
        if (p.disposition.contains(fileDisposition)) {
            // The part reads from the file while the request is being sent, so the file has to
            // stay open after this loop. As a child of multiPart it lives exactly as long as the
            // body does.
            auto *file = new QFile(localPath(p.value), multiPart);
            if (!file->open(QIODevice::ReadOnly)) {
                qDebug() << "FormData: cannot read the file of a part; the part is left out";
                delete file;
                continue;
            }
            part.setHeader(QNetworkRequest::ContentTypeHeader, mimes.mimeTypeForFile(file->fileName()).name());
            part.setBodyDevice(file);
        } else {
            part.setBody(p.value.toUtf8());
        }
        multiPart->append(part);
    }

    QNetworkRequest request(address);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-Requested-With", "XMLHttpRequest");
    request.setTransferTimeout(transferTimeoutMs);
    // An empty method means POST; "put" is sent as "PUT".
    const QByteArray verb = method.isEmpty() ? QByteArray("POST") : method.toUpper().toLatin1();
    QNetworkReply *reply = networkAccessManager()->sendCustomRequest(request, verb, multiPart);
    // The body must outlive the upload, so the reply owns it from here: deleting the reply frees
    // the body and its open files.
    multiPart->setParent(reply);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        // The network layer closes with a (0, 0) report, which is no progress at all.
        if (sent != 0 || total != 0)
            emit progress(double(sent), double(total));
    });
    // Also runs after a network error. Without an answer the status attribute is missing and
    // toInt() gives 0, which lands in the failed branch. The reply is the sender of this signal,
    // hence deleteLater() and not delete.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString response = QString::fromUtf8(reply->readAll());
        reply->deleteLater();
        if (status < 200 || status > 299) {
            qDebug() << "FormData: request failed:" << status << reply->error();
            emit failed(status, response);
            return;
        }
        emit complete(response);
    });
}
