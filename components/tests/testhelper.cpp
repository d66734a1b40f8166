/*
 * Gives QML tests access to files, fonts, hashes and environment variables through a context
 * property, with an HTTP receiver beside it. What it creates lies in one temporary directory that
 * lasts as long as the helper, and the paths it returns can be passed to its reading methods.
 */
#include "testhelper.h"
#include "httpreceiver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>

TestHelper::TestHelper(QObject *parent)
    : QObject(parent)
{
}

QString TestHelper::cacheLocation() const
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString TestHelper::writeTemp(const QString &name, const QString &text) const
{
    // Only the path is built here. For "a/b.txt" the folder must already exist, for instance
    // through makeFolder("a"), or the open fails and "" is returned.
    const QString path = m_temp.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(text.toUtf8());
    return path;
}

QString TestHelper::readHex(const QString &path) const
{
    QFile file(path);
    // An empty file gives "" just like one that cannot be opened; exists() can tell a missing file
    // apart.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex()) : QString();
}

bool TestHelper::exists(const QString &path) const
{
    return QFileInfo(path).isFile();
}

QStringList TestHelper::applicationFontFamilies(int id) const
{
    return QFontDatabase::applicationFontFamilies(id);
}

QString TestHelper::sha256(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // An empty file still has a hash of 64 digits, so "" means that the file could not be opened.
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

QString TestHelper::makeFolder(const QString &name) const
{
    const QString path = m_temp.filePath(name);
    return QDir().mkpath(path) ? path : QString();
}

QString TestHelper::environment(const QString &name) const
{
    return QString::fromLocal8Bit(qgetenv(name.toLocal8Bit().constData()));
}

void TestHelper::setEnvironment(const QString &name, const QString &value) const
{
    // This changes the whole process, so the value stays set for later tests too.
    qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
}

void miravaQuickTestSetup(QQmlEngine *engine)
{
    engine->rootContext()->setContextProperty(QStringLiteral("helper"), new TestHelper(engine));
    engine->rootContext()->setContextProperty(QStringLiteral("receiver"), new HttpReceiver(engine));
}
