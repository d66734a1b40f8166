#include "gsticeconfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

GstIceConfig GstIceConfig::fromJson(const QString &json)
{
    GstIceConfig config;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    const QJsonArray servers = doc.isArray() ? doc.array() : doc.object().value(QLatin1String("iceServers")).toArray();
    config.relayOnly = doc.object().value(QLatin1String("iceTransportPolicy")).toString() == QLatin1String("relay");
    for (const QJsonValue &entry : servers) {
        const QJsonObject server = entry.toObject();
        QJsonArray urls = server.value(QLatin1String("urls")).toArray();
        for (const char *key : { "urls", "url" })
            if (server.value(QLatin1String(key)).isString())
                urls.append(server.value(QLatin1String(key)));
        const QString user = server.value(QLatin1String("username")).toString();
        QString secret = server.value(QLatin1String("credential")).toString();
        if (secret.isEmpty())
            secret = server.value(QLatin1String("password")).toString();
        for (const QJsonValue &u : qAsConst(urls)) {
            const QString url = u.toString();
            const int colon = url.indexOf(QLatin1Char(':'));
            if (colon <= 0)
                continue;
            const QString scheme = url.left(colon).toLower();
            QString rest = url.mid(colon + 1);
            if (rest.startsWith(QLatin1String("//")))
                rest = rest.mid(2);
            const QString query = rest.section(QLatin1Char('?'), 1).toLower();
            rest = rest.section(QLatin1Char('?'), 0, 0);
            if (rest.isEmpty() || rest.contains(QLatin1Char('@')) || rest.contains(QLatin1Char('/')))
                continue;
            if (scheme == QLatin1String("stun")) {
                // A bare host means the standard port.
                const bool hasPort = rest.startsWith(QLatin1Char('[')) ? rest.contains(QLatin1String("]:"))
                                                                        : rest.contains(QLatin1Char(':'));
                const QString server = hasPort ? rest : rest + QStringLiteral(":3478");
                if (!config.stunServers.contains(server))
                    config.stunServers.append(server);
            } else if (scheme == QLatin1String("turn") || scheme == QLatin1String("turns")) {
                // The transport a relay is reached by is the server's choice: keep it.
                const QString transport = query == QLatin1String("transport=tcp") ? QStringLiteral("?transport=tcp")
                    : query == QLatin1String("transport=udp")                     ? QStringLiteral("?transport=udp")
                                                                                  : QString();
                config.turnUris.append((scheme + QStringLiteral("://") + QString::fromUtf8(QUrl::toPercentEncoding(user))
                                        + QLatin1Char(':') + QString::fromUtf8(QUrl::toPercentEncoding(secret))
                                        + QLatin1Char('@') + rest + transport).toUtf8());
            }
        }
    }
    return config;
}
