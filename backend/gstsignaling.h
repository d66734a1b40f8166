#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The browser's JSON forms of session descriptions and candidates, and what the
// connection reads from SDP text.
namespace GstSignaling {

struct Description
{
    QString type; // "offer" or "answer"
    QString sdp;
};

struct Candidate
{
    QString candidate; // "candidate:..."
    QString sdpMid;
    int sdpMLineIndex = -1;
};

struct RemoteStream
{
    QString id;
    bool audio = false;
    bool video = false;
};

struct MediaCodecs
{
    QString kind;       // "video", "audio", "application", ...
    QStringList codecs; // encoding names in upper case, in the m-line's order
};

bool parseDescription(const QString &json, Description *out);
QString descriptionJson(const QString &type, const QString &sdp);
// An empty candidate text (end of candidates) parses but carries nothing to apply.
bool parseCandidate(const QString &json, Candidate *out);
QString candidateJson(const QString &candidate, const QString &mid, int mlineIndex);

// What a remote description may ask for, checked before any other work on it: the work
// per m-line (a receiving transceiver, a decoder, a stream record) is done on the
// interface thread, and a browser needs a few m-lines per stream of a room.
constexpr int maxDescriptionBytes = 1024 * 1024;
constexpr int maxMediaSections = 64;
// The number of m-lines, counted without splitting the text.
int countMediaSections(const QString &sdp);

// For every m-line its a=mid, or its index as text when it has none: one pass, so that
// callers look mids up in the list, never in the text again.
QStringList mids(const QString &sdp);
// The streams the remote side sends, grouped by their msid.
QList<RemoteStream> sentStreams(const QString &sdp);
// For every m-line, the id of the stream it carries (empty when the remote side does not send).
QStringList mlineStreamIds(const QString &sdp);
// For every m-line: its media kind when this side sends on it, else empty.
QStringList sendingMLines(const QString &sdp);
// For every m-line, the codecs it offers.
QList<MediaCodecs> offeredCodecs(const QString &sdp);
// The SDP with an a=msid line naming the stream of each given m-line, so that a receiver
// groups the tracks of one stream (webrtcbin only names them once media has flowed).
QString withStreamIds(const QString &sdp, const QHash<int, QString> &streams);

} // namespace GstSignaling
