/*
 * Loads the icon font from the embedded resources and tells QML its family, id and address. The
 * load sits in a static initialiser, so later instances share the first one's id, and each asks
 * the font database which family that id brought.
 */
#include "fontawesomesingleton.h"

#include <QDebug>
#include <QFontDatabase>

namespace {

const char embeddedFont[] = ":/FontAwesome/fontawesome-webfont.ttf";

// Loaded once per process, however many engines ask.
int loadEmbeddedFont()
{
    static const int id = [] {
        const int loaded = QFontDatabase::addApplicationFont(QString::fromLatin1(embeddedFont));
        if (loaded < 0)
            qDebug() << "FontAwesome: the embedded icon font could not be loaded";
        return loaded;
    }();
    return id;
}

} // namespace

FontAwesomeSingleton::FontAwesomeSingleton(QObject *parent)
    : QObject(parent)
    , m_fontFamily(QStringLiteral("FontAwesome"))
    , m_fontId(loadEmbeddedFont())
{
    // After a failed load the id is negative and the list empty, so the preset family name stays.
    const QStringList families = QFontDatabase::applicationFontFamilies(m_fontId);
    if (!families.isEmpty())
        m_fontFamily = families.first();
}

QString FontAwesomeSingleton::source() const
{
    return QStringLiteral("qrc") + QString::fromLatin1(embeddedFont);
}
