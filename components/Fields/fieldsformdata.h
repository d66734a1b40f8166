#pragma once

#include <QList>
#include <QObject>

class QNetworkAccessManager;

// A multipart form the way the script host's FormData fills it: every part carries
// the content disposition its caller wrote; a part that names a file sends that file.
// A submit sends the parts appended since the last one and ends in exactly one of
// complete (a 2xx answer) or failed (anything else, status 0 without an answer).
class FieldsFormData : public QObject
{
    Q_OBJECT
public:
    explicit FieldsFormData(QObject *parent = nullptr);

    Q_INVOKABLE void append(const QString &name, const QString &value, const QString &disposition);
    Q_INVOKABLE void submit(const QString &url, const QString &method);

signals:
    void complete(const QString &response);
    void failed(int status, const QString &response);
    // Bytes of the body sent so far, of total (-1 while unknown).
    void progress(double sent, double total);

private:
    struct Part
    {
        QString name;
        QString value;
        QString disposition;
    };

    QNetworkAccessManager *networkAccessManager();

    QList<Part> m_parts;
    QNetworkAccessManager *m_ownManager = nullptr;
};
