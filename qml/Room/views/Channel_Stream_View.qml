import QtQuick 2.15
import QtMultimedia 5.15
import RTCPeerConnection 1.0

// One stream in a tile: its video, or the waveform clip for sound only. The video output
// is drawn through a texture, which the main area can draw as well.
Item {
    id: channel_stream_view
    width: 150
    height: 150
    anchors.fill: parent
    visible: false

    property var view: null
    // The waveform player, made only for a stream with sound alone: a player per tile
    // would cost a media pipeline for every video stream too.
    property var audiowave: null
    property alias stream: stream
    property alias video: video
    property alias marco: marco
    // What the stream carries once bound: "video", "audio" or "" (neither).
    property string kind: ""

    // Binds the record's media stream.
    function render() {
        var record = view.model;
        var os = view.appmodel.get("os");
        var mobile = os === "ios" || os === "android";
        var own = !!record.peer && record.peer.get("supplier") === true;
        if (mobile) {
            shader.samples = 2;
            video.fillMode = VideoOutput.PreserveAspectFit;
        }
        try {
            stream.source = record.stream || null;
        } catch (e) {
            console.log("Channel_Stream_View.render: stream " + record.id + " is not a media stream, nothing to show");
            return;
        }
        record.videooutput = video;
        if (stream.getVideoTracks()) {
            marco.color = "#0b103f";
            if (mobile && own)
                video.orientation = 270;
            video.source = record.stream;
            stream.start();
            kind = "video";
            return;
        }
        if (stream.getAudioTracks()) {
            marco.color = "#252525";
            record.set("mediaSource", "audio");
            audiowave = audiowaveComponent.createObject(marco);
            video.source = audiowave;
            audiowave.play();
            kind = "audio";
        }
    }

    RTCMediaStream {
        id: stream
        visible: false
        onAudioVisualizer: if (channel_stream_view.view) channel_stream_view.view.onAudioVisualizer(json)
    }

    Rectangle {
        id: marco
        anchors.fill: parent
        anchors.leftMargin: 1
        anchors.rightMargin: 1
        anchors.topMargin: 35
        anchors.bottomMargin: 35
        color: "#ffffff"

        Component {
            id: audiowaveComponent
            MediaPlayer {
                muted: true
                loops: MediaPlayer.Infinite
                source: "qrc:/audiowave.mp4"
            }
        }

        VideoOutput {
            id: video
            width: 800
            height: 600
            fillMode: VideoOutput.PreserveAspectCrop
        }

        // The tile draws the output at its own size (twice over for sharp screens); the
        // main area draws the same output at full size through a texture of its own.
        // Not recursive: the output never contains this texture, and a recursive source
        // redraws the window on every frame (ten times the CPU with three tiles).
        ShaderEffectSource {
            id: shader
            anchors.fill: parent
            hideSource: true
            sourceItem: video
            textureSize: Qt.size(width * 2, height * 2)
        }
    }
}
