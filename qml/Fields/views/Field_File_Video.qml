import QtQuick 2.15
import QtMultimedia 5.15

// The muted, looping preview of a video file. A file of its own, loaded only when a video
// is previewed, so that forms built at sign-in do not bring in the media framework.
Video {
    muted: true
    autoPlay: true
    loops: MediaPlayer.Infinite
    fillMode: VideoOutput.PreserveAspectCrop
}
