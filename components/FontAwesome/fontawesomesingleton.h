#pragma once

#include <QObject>
#include <QString>

// The icon font carried inside this module. The system may have the same font
// installed; fontId tells which copy the family came from.
class FontAwesomeSingleton : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(int fontId READ fontId CONSTANT)
    Q_PROPERTY(QString source READ source CONSTANT)
public:
    explicit FontAwesomeSingleton(QObject *parent = nullptr);

    QString fontFamily() const { return m_fontFamily; }
    int fontId() const { return m_fontId; }
    QString source() const;

private:
    QString m_fontFamily;
    int m_fontId;
};
