#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>

class QNetworkAccessManager;
class QNetworkReply;

// Web sign-in is handed to the system web browser; the page comes back through the
// mirava:// address. Phone sign-in goes to the application server at `url`: it sends the
// code (phoneCodeSent with the verification id) and, at signIn with network "phone" and
// a verification id, checks the code and hands back a sign-in token through didSignIn.
class FirebaseAuthItem : public QQuickItem
{
    Q_OBJECT
    // No change signal: the members the sign-in pages connect to keep their order.
    Q_PROPERTY(QString url READ url WRITE setUrl)
public:
    explicit FirebaseAuthItem(QQuickItem *parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString &url);

    Q_INVOKABLE void verifyPhoneNumber(const QString &phone);
    Q_INVOKABLE void signIn(const QJsonObject &params);
    Q_INVOKABLE void signOut();

    // "+" and digits, a hyphen allowed between digit groups as the country-code table
    // writes area codes ("+1-684..."); the hyphens go, the rest must be E.164. Empty when
    // the number cannot be one.
    static QString normalisedPhoneNumber(const QString &phone);

signals:
    void didSignIn(const QString &result);
    void phoneCompleted();
    void phoneFailed(const QString &error);
    void phoneCodeSent(const QString &verification_id);

private:
    QNetworkReply *post(const QString &path, const QJsonObject &body);
    void verifyPhoneCode(const QString &base, const QJsonObject &params);
    static QString serverError(QNetworkReply *reply);

    QString m_url;
    QNetworkAccessManager *m_network = nullptr;
};
