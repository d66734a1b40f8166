/*
 * Reads the Xft.dpi resource from the X server and turns it into Qt's scale factor. apply() first
 * rules out environments where scaling is already chosen or another platform is in use, then
 * rootResources() fetches the resource text over a short-lived connection of its own and
 * factorFromResources() parses it. Qt reads QT_SCALE_FACTOR while the application object is being
 * constructed, so a later call has no effect on the interface.
 */
#include "desktopscale.h"

#include <QList>

#ifdef MIRAVA_WITH_XCB
#include <xcb/xcb.h>
#include <cstdlib>
#endif

qreal DesktopScale::factorFromResources(const QByteArray &resources)
{
    qreal factor = 0;
    const QList<QByteArray> lines = resources.split('\n');
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != "Xft.dpi")
            continue;
        bool ok = false;
        // "Xft.dpi:\t144" gives 144 / 96 = 1.5. A value that is no number, or one such as 600,
        // gives 0 and so also cancels a valid line before it.
        const double dpi = line.mid(colon + 1).trimmed().toDouble(&ok);
        // The last setting of a name is the one that holds, as with xrdb.
        factor = ok && dpi >= MinimumDpi && dpi <= MaximumDpi ? dpi / 96.0 : 0;
    }
    return factor;
}

#ifdef MIRAVA_WITH_XCB
static QByteArray rootResources()
{
    QByteArray text;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even when it fails, and that object has to be released too.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return text;
    }
    const xcb_setup_t *setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    static const char name[] = "RESOURCE_MANAGER";
    // The 1 asks for an existing atom only: if the name was never interned, the reply is
    // XCB_ATOM_NONE and nothing is created on the server.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE && screens.rem > 0) {
        // The length is counted in units of four bytes, hence the division of the byte limit.
        xcb_get_property_reply_t *property = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, screens.data->root, atom->atom, XCB_ATOM_STRING, 0,
                             DesktopScale::MaximumResourceBytes / 4),
            nullptr);
        if (property) {
            text = QByteArray(static_cast<const char *>(xcb_get_property_value(property)),
                              xcb_get_property_value_length(property));
            free(property);
        }
    }
    free(atom);
    xcb_disconnect(connection);
    return text;
}
#endif

qreal DesktopScale::apply()
{
#ifdef MIRAVA_WITH_XCB
    for (const char *chosen : { "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                                "QT_ENABLE_HIGHDPI_SCALING", "QT_DEVICE_PIXEL_RATIO" }) {
        if (qEnvironmentVariableIsSet(chosen))
            return 0;
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((!platform.isEmpty() && !platform.startsWith("xcb")) || qEnvironmentVariableIsEmpty("DISPLAY"))
        return 0;
    const qreal factor = factorFromResources(rootResources());
    // At 100 % (or less) Qt's own behaviour is already right.
    if (factor <= 1.0)
        return 0;
    // Four significant digits: 120 dpi becomes "1.25", 160 dpi becomes "1.667".
    qputenv("QT_SCALE_FACTOR", QByteArray::number(factor, 'g', 4));
    return factor;
#else
    return 0;
#endif
}
