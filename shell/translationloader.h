#pragma once

class QLocale;
class QTranslator;

// Loads the interface catalogue for a locale from :/i18n, English when none matches.
class TranslationLoader
{
public:
    // True when a catalogue of the locale's own languages was found.
    static bool load(QTranslator &translator, const QLocale &locale);
};
