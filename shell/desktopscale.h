#pragma once

#include <QByteArray>
#include <QtGlobal>

// The scaling the user chose on an X11 desktop. GNOME, KDE and Xfce write it as the
// Xft.dpi resource (96 per 100 %). Qt 5 reads it for font sizes only: at 192 dpi the
// texts come out twice as large in boxes of the old size, and get cut. Before the
// application object exists, apply() turns the resource into QT_SCALE_FACTOR, which
// scales the whole interface (and brings the font DPI back to 96 per scaled pixel).
// Nothing is changed when Qt's own scaling is already chosen through its environment
// variables, away from X11, or when the resource is missing or out of range.
class DesktopScale
{
public:
    // Xft.dpi values outside this range are taken as mistakes and ignored.
    static constexpr int MinimumDpi = 48;
    static constexpr int MaximumDpi = 480;
    // The root window's resources are read up to this size (a desktop's are a few KiB).
    static constexpr int MaximumResourceBytes = 256 * 1024;

    // The factor that a resource text (the RESOURCE_MANAGER property's, lines of
    // "name:\tvalue") asks for: Xft.dpi / 96, or 0 when it names none in range.
    static qreal factorFromResources(const QByteArray &resources);

    // Sets QT_SCALE_FACTOR from the X server's resources, when the rules above allow it;
    // returns the factor set, or 0.
    static qreal apply();
};
