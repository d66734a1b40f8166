/*
 * Tries a catalogue for the given locale first and the English one second, both from the same
 * resource folder and into the same translator.
 */
#include "translationloader.h"

#include <QDebug>
#include <QLocale>
#include <QTranslator>

namespace {
const QString directory = QStringLiteral(":/i18n");
const QString suffix = QStringLiteral(".qm");
}

bool TranslationLoader::load(QTranslator &translator, const QLocale &locale)
{
    if (translator.load(locale, QString(), QString(), directory, suffix)) {
        qDebug().noquote() << "Translation loaded:" << translator.filePath();
        return true;
    }
    if (translator.load(QLocale(QLocale::English, QLocale::AnyCountry), QString(), QString(), directory, suffix))
        qDebug().noquote() << "No translation for the system language; fallback loaded:" << translator.filePath();
    else
        qWarning("No translation could be loaded; the interface shows its text keys");
    // Also false when the English catalogue did load, so callers cannot read it as an empty
    // translator.
    return false;
}
