#pragma once

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

// What the component tests need from outside the QML engine.
class TestHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString cacheLocation READ cacheLocation CONSTANT)
    Q_PROPERTY(QString tempDir READ tempDir CONSTANT)
public:
    explicit TestHelper(QObject *parent = nullptr);

    QString cacheLocation() const;
    QString tempDir() const { return m_temp.path(); }

    Q_INVOKABLE QString writeTemp(const QString &name, const QString &text) const;
    Q_INVOKABLE QString readHex(const QString &path) const;
    Q_INVOKABLE bool exists(const QString &path) const;
    Q_INVOKABLE QStringList applicationFontFamilies(int id) const;
    Q_INVOKABLE QString sha256(const QString &path) const;
    // A folder (with its parents) below the temporary folder; its path.
    Q_INVOKABLE QString makeFolder(const QString &name) const;
    Q_INVOKABLE QString environment(const QString &name) const;
    Q_INVOKABLE void setEnvironment(const QString &name, const QString &value) const;

private:
    QTemporaryDir m_temp;
};
