#pragma once

#include <QJsonObject>
#include <QQuickItem>

// Sign-in is handed to the system web browser; the page comes back through the
// mirava:// address, so the signals stay silent on the desktop.
class FirebaseAuthItem : public QQuickItem
{
    Q_OBJECT
public:
    explicit FirebaseAuthItem(QQuickItem *parent = nullptr);

    Q_INVOKABLE void verifyPhoneNumber(const QString &phone);
    Q_INVOKABLE void signIn(const QJsonObject &params);
    Q_INVOKABLE void signOut();

signals:
    void didSignIn(const QString &result);
    void phoneCompleted();
    void phoneFailed(const QString &error);
    void phoneCodeSent(const QString &verification_id);
};
