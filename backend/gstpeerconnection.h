#pragma once

#include "rtcpeerconnectionwrapperinterface.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QStringList>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
class GstLocalMediaStream;
class GstRemoteMediaStream;
class RTCMediaStream;

// One WebRTC connection on a webrtcbin pipeline of its own, built on first use and freed by
// close(); a later offer or remote description builds a fresh one. GStreamer callbacks run
// on GStreamer threads and reach this object (and QML) queued on its own thread.
class GstPeerConnection : public RTCPeerConnectionWrapperInterface
{
    Q_OBJECT
public:
    explicit GstPeerConnection(QObject *parent);
    ~GstPeerConnection() override;

    void close() override;
    void createOffer() override;
    void createAnswer() override;
    void getUserMedia(const QString &constraints) override;
    void addMediaStream(QMediaObject *stream) override;
    void addIceCandidate(const QString &candidate) override;
    void setRemoteDescription(const QString &description) override;

    // Nothing listens any more: its owner is gone and the backend may free it.
    bool isOrphaned() const;

signals:
    void addStream(RTCMediaStream *stream);
    void localDescription(QString description);
    void iceCandidate(QString candidate);

private:
    struct Sent
    {
        QPointer<GstLocalMediaStream> stream;
        QList<GstElement *> sources; // appsrc elements registered with the stream
    };

    bool ensurePipeline();
    void configureIce();
    void addSendBranch(GstLocalMediaStream *stream, bool video, Sent *sent);
    void applyCandidate(const QString &json);

    // GStreamer threads.
    static void onIceCandidate(GstElement *webrtc, unsigned mline, char *candidate, void *data);
    static void onPadAdded(GstElement *webrtc, GstPad *pad, void *data);
    void onDescriptionCreated(const char *kind, struct _GstPromise *promise);
    void linkReceivedPad(GstPad *pad);

    GstElement *m_pipeline = nullptr;
    GstElement *m_webrtc = nullptr;
    quint64 m_generation = 0;
    QList<Sent> m_sent;
    QStringList m_pendingCandidates;
    bool m_remoteSet = false;

    QMutex m_mutex; // what GStreamer threads read
    QString m_localSdp;
    QString m_remoteSdp;
    QHash<QString, GstRemoteMediaStream *> m_remote;
    QStringList m_sendOrder; // local stream id of each sending transceiver, in order
};
