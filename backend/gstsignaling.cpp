/*
 * Converts session descriptions and candidates to and from JSON, and reads SDP as plain text lines
 * without building a full model of it. mediaSections() cuts the text into one list of lines per
 * m-line, and the readers that look inside a section work on those lists. Their results have one
 * entry per m-line, so an index means the same m-line in each; sentStreams() differs, as it merges
 * m-lines by stream id.
 */
#include "gstsignaling.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace GstSignaling {

static QJsonObject object(const QString &json, bool *ok)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    *ok = error.error == QJsonParseError::NoError && doc.isObject();
    // Broken text or a JSON array gives an empty object here, so callers must go by ok.
    return doc.object();
}

bool parseDescription(const QString &json, Description *out)
{
    bool ok = false;
    const QJsonObject o = object(json, &ok);
    if (!ok)
        return false;
    // A missing or non-string value reads as an empty string, which the checks below turn down.
    // The struct is filled even when the result is false, so look at the result first.
    out->type = o.value(QLatin1String("type")).toString();
    out->sdp = o.value(QLatin1String("sdp")).toString();
    return (out->type == QLatin1String("offer") || out->type == QLatin1String("answer"))
        && out->sdp.startsWith(QLatin1String("v=0"));
}

QString descriptionJson(const QString &type, const QString &sdp)
{
    const QJsonObject o { { QStringLiteral("type"), type }, { QStringLiteral("sdp"), sdp } };
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

bool parseCandidate(const QString &json, Candidate *out)
{
    bool ok = false;
    const QJsonObject o = object(json, &ok);
    if (!ok)
        return false;
    QString text = o.value(QLatin1String("candidate")).toString();
    if (text.startsWith(QLatin1String("a=")))
        text = text.mid(2);
    // A candidate has to be one line, since a line break inside it would start another line in any
    // SDP it is put into.
    if (!text.isEmpty() && (!text.startsWith(QLatin1String("candidate:")) || text.contains(QLatin1Char('\n'))
                            || text.contains(QLatin1Char('\r')) || text.size() > 1024))
        return false;
    out->candidate = text;
    out->sdpMid = o.value(QLatin1String("sdpMid")).toString();
    const QJsonValue index = o.value(QLatin1String("sdpMLineIndex"));
    // A missing index, or one that is not whole such as 1.5, becomes -1; the candidate then needs
    // an sdpMid to say which m-line it belongs to.
    out->sdpMLineIndex = index.isDouble() ? index.toInt(-1) : -1;
    return out->sdpMLineIndex >= 0 || !out->sdpMid.isEmpty();
}

QString candidateJson(const QString &candidate, const QString &mid, int mlineIndex)
{
    const QJsonObject o { { QStringLiteral("candidate"), candidate },
                          { QStringLiteral("sdpMid"), mid },
                          { QStringLiteral("sdpMLineIndex"), mlineIndex } };
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The attribute lines of every m-line, in order.
static QList<QStringList> mediaSections(const QString &sdp)
{
    QList<QStringList> sections;
    const QStringList lines = sdp.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // Lines before the first m-line describe the session and are dropped. Each section begins
        // with its m-line, which is why callers can use first() without a check.
        if (line.startsWith(QLatin1String("m=")))
            sections.append(QStringList { line });
        else if (!sections.isEmpty())
            sections.last().append(line);
    }
    return sections;
}

static QString attribute(const QStringList &section, const QString &name)
{
    // The colon is part of the prefix so that "msid" does not match a=msid-semantic lines. The
    // first matching line wins.
    const QString prefix = QStringLiteral("a=") + name + QLatin1Char(':');
    for (const QString &line : section)
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    return QString();
}

int countMediaSections(const QString &sdp)
{
    int count = sdp.startsWith(QLatin1String("m=")) ? 1 : 0;
    // Only an "m=" at the start of a line counts, the same rule mediaSections() follows. The text
    // "v=0", "m=audio ...", "m=video ..." on three lines gives 2.
    for (int at = sdp.indexOf(QLatin1String("\nm=")); at >= 0; at = sdp.indexOf(QLatin1String("\nm="), at + 3))
        ++count;
    return count;
}

QStringList mids(const QString &sdp)
{
    QStringList all;
    const QList<QStringList> sections = mediaSections(sdp);
    for (int i = 0; i < sections.size(); ++i) {
        const QString mid = attribute(sections.at(i), QStringLiteral("mid"));
        // With a=mid:cam in the first section and no mid in the second, the list is "cam", "1".
        all.append(mid.isEmpty() ? QString::number(i) : mid);
    }
    return all;
}

static QString streamIdOf(const QStringList &section)
{
    static const QRegularExpression ssrcMsid(QStringLiteral("^a=ssrc:\\d+ msid:(\\S+)"));
    const QString &mline = section.first();
    const bool media = mline.startsWith(QLatin1String("m=video")) || mline.startsWith(QLatin1String("m=audio"));
    // Port 0 normally means a rejected m-line, but with a=bundle-only it is a live one that shares
    // another m-line's transport.
    const bool rejected = mline.section(QLatin1Char(' '), 1, 1) == QLatin1String("0")
        && !section.contains(QStringLiteral("a=bundle-only"));
    if (!media || rejected || section.contains(QStringLiteral("a=recvonly")) || section.contains(QStringLiteral("a=inactive")))
        return QString();
    // The value is "stream track", so the first field is the stream id: "a=msid:cam t0" gives
    // "cam".
    QString id = attribute(section, QStringLiteral("msid")).section(QLatin1Char(' '), 0, 0);
    // Some senders name the stream only on their a=ssrc lines; the first such line with an msid
    // decides.
    if (id.isEmpty()) {
        for (const QString &line : section) {
            if (!line.startsWith(QLatin1String("a=ssrc:")))
                continue;
            const auto match = ssrcMsid.match(line);
            if (match.hasMatch()) {
                id = match.captured(1);
                break;
            }
        }
    }
    // "-" names a track of no stream: nothing to show (a sender whose track stopped).
    if (id == QLatin1String("-"))
        return QString();
    // Sending m-lines without a name share one id, so a nameless audio and video pair ends up as
    // one stream.
    if (id.isEmpty())
        id = QStringLiteral("default");
    return id;
}

QString withStreamIds(const QString &sdp, const QHash<int, QString> &streams)
{
    const QStringList lines = sdp.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    QStringList out;
    int index = -1;
    for (const QString &line : lines) {
        // The index is -1 through the session lines, so keys start at 0 for the first m-line.
        if (line.startsWith(QLatin1String("m=")))
            ++index;
        if (streams.contains(index) && line.startsWith(QLatin1String("a=msid:")))
            continue; // replaced below
        out.append(line);
        // With streams holding 1 for "cam", the second m-line gets "a=msid:cam track1" right after
        // its a=mid. Both values go in through one arg() call, so a "%2" inside a stream id is
        // left as it is.
        if (streams.contains(index) && line.startsWith(QLatin1String("a=mid:")))
            out.append(QStringLiteral("a=msid:%1 %2").arg(streams.value(index), QStringLiteral("track%1").arg(index)));
    }
    return out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QStringList sendingMLines(const QString &sdp)
{
    QStringList kinds;
    for (const QStringList &section : mediaSections(sdp)) {
        const bool sends = section.contains(QStringLiteral("a=sendonly")) || section.contains(QStringLiteral("a=sendrecv"));
        // A section that does not send still adds an empty entry, which keeps list positions equal
        // to m-line indexes. "m=video 9 ..." gives "video".
        kinds.append(sends ? section.first().mid(2).section(QLatin1Char(' '), 0, 0) : QString());
    }
    return kinds;
}

QList<MediaCodecs> offeredCodecs(const QString &sdp)
{
    static const QRegularExpression rtpmap(QStringLiteral("^a=rtpmap:(\\d+) ([^/\\s]+)"));
    QList<MediaCodecs> all;
    for (const QStringList &section : mediaSections(sdp)) {
        MediaCodecs media;
        const QStringList fields = section.first().mid(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        media.kind = fields.value(0);
        QHash<QString, QString> names;
        for (const QString &line : section) {
            if (!line.startsWith(QLatin1String("a=rtpmap:")))
                continue;
            const auto match = rtpmap.match(line);
            if (match.hasMatch())
                names.insert(match.captured(1), match.captured(2).toUpper());
        }
        // A set, not a search of the list: an m-line may list any number of payloads.
        QSet<QString> listed;
        // Fields 0 to 2 are kind, port and protocol; payload numbers follow in order of
        // preference. For "96 97 98" mapped to VP8, rtx and VP8 the result is VP8, RTX. A number
        // without an a=rtpmap line is skipped.
        for (int i = 3; i < fields.size(); ++i) {
            const QString name = names.value(fields.at(i));
            if (!name.isEmpty() && !listed.contains(name)) {
                listed.insert(name);
                media.codecs.append(name);
            }
        }
        all.append(media);
    }
    return all;
}

QStringList mlineStreamIds(const QString &sdp)
{
    QStringList ids;
    for (const QStringList &section : mediaSections(sdp))
        ids.append(streamIdOf(section));
    return ids;
}

QList<RemoteStream> sentStreams(const QString &sdp)
{
    QList<RemoteStream> streams;
    for (const QStringList &section : mediaSections(sdp)) {
        const QString id = streamIdOf(section);
        if (id.isEmpty())
            continue;
        // Streams keep the order in which their first m-line appears.
        auto it = std::find_if(streams.begin(), streams.end(), [&id](const RemoteStream &s) { return s.id == id; });
        if (it == streams.end()) {
            streams.append(RemoteStream { id, false, false });
            it = streams.end() - 1;
        }
        // Or-ed in, so a later video m-line of the same stream does not clear the audio flag.
        it->audio |= section.first().startsWith(QLatin1String("m=audio"));
        it->video |= section.first().startsWith(QLatin1String("m=video"));
    }
    return streams;
}

} // namespace GstSignaling
