import QtQuick 2.15
import QtMultimedia 5.15

// The sign-in page's looping background video, in a file of its own so that the media
// framework loads only when the video is wanted.
Video {
    // Frames are coming: the page behind can stay white.
    readonly property bool shows: playbackState === MediaPlayer.PlayingState && error === MediaPlayer.NoError

    muted: true
    autoLoad: true
    autoPlay: true
    loops: MediaPlayer.Infinite
    fillMode: VideoOutput.PreserveAspectCrop

    // Said once (a loop restarts the playback): a video that cannot play leaves the page
    // dark, and the log says why.
    property bool playingSaid: false
    onPlaybackStateChanged: {
        if (playbackState === MediaPlayer.PlayingState && !playingSaid) {
            playingSaid = true;
            console.log("Auth_Index_View.video: playing");
        }
    }
    onErrorChanged: {
        if (error !== MediaPlayer.NoError)
            console.log("Auth_Index_View.video: Error: " + errorString);
    }
}
