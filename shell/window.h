#pragma once

#include <QObject>
#include <QSettings>
#include <QString>

class PasswordStore;
class QQuickItemGrabResult;

// The host bridge published to QML as c_window: per-user settings, the command line,
// the cameras, photos of grabbed items and the addresses the platform opens.
class Window : public QObject
{
    Q_OBJECT
public:
    explicit Window(QObject *parent = nullptr);
    ~Window() override;

    Q_INVOKABLE QString enumerateDevices();
    Q_INVOKABLE void setSetting(const QString &key, const QString &value);
    Q_INVOKABLE QString getSetting(const QString &key);
    Q_INVOKABLE void setArguments(const QString &args);
    Q_INVOKABLE QString getArguments();
    Q_INVOKABLE QString setPhoto(QQuickItemGrabResult *item, const QString &name);

    bool eventFilter(QObject *object, QEvent *event) override;

signals:
    void callFromURL(const QString &result);

private:
    QString m_arguments;
    QSettings m_settings;
    PasswordStore *m_passwords;
};
