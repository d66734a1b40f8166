/*
 * Exports the library's classes while it is being built and imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(MIRAVA_RTC_LIBRARY)
#  define MIRAVA_RTC_EXPORT Q_DECL_EXPORT
#else
#  define MIRAVA_RTC_EXPORT Q_DECL_IMPORT
#endif
