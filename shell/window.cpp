#include "window.h"

#include "cameralist.h"
#include "passwordstore.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QImage>
#include <QQuickItemGrabResult>

namespace {
// The one key that is a credential: it never reaches the plain settings file.
const QString passwordKey = QStringLiteral("password");
}

Window::Window(QObject *parent)
    : QObject(parent)
    , m_passwords(new PasswordStore(QCoreApplication::applicationName(), this))
{
    qRegisterMetaType<QQuickItemGrabResult *>();
    // Fetch the stored password now, so the sign-in at start finds it without waiting.
    m_passwords->prefetch(passwordKey);
}

Window::~Window()
{
    m_passwords->finishPending();
}

QString Window::enumerateDevices()
{
    return CameraList::toJson(CameraList::available());
}

void Window::setSetting(const QString &key, const QString &value)
{
    if (key == passwordKey) {
        m_passwords->write(key, value);
        return;
    }
    m_settings.setValue(key, value);
    // On disk at once: a program that is ended (or crashes) right after keeps what it set,
    // such as the seen introduction. Settings change a few times per run.
    m_settings.sync();
}

QString Window::getSetting(const QString &key)
{
    if (key == passwordKey)
        return m_passwords->read(key);
    return m_settings.value(key, QString()).toString();
}

void Window::setArguments(const QString &args)
{
    m_arguments = args;
}

QString Window::getArguments()
{
    return m_arguments;
}

QString Window::setPhoto(QQuickItemGrabResult *item, const QString &name)
{
    Q_UNUSED(name)
    if (!item)
        return QString();
    const QImage image = item->image();
    if (image.isNull())
        return QString();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        qWarning("Could not encode the grabbed picture");
        return QString();
    }
    return QString::fromLatin1(png.toBase64());
}

bool Window::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() != QEvent::FileOpen)
        return QObject::eventFilter(object, event);
    const QUrl url = static_cast<QFileOpenEvent *>(event)->url();
    if (url.isEmpty())
        return true;
    emit callFromURL(url.toString());
    return true;
}
