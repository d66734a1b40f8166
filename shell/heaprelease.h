#pragma once

#include <QObject>
#include <QTimer>

class QQuickWindow;

// Hands the heap's free pages back to the system once the window has stopped drawing.
//
// glibc keeps what the program frees: the main heap gives its top back by itself, but the
// arenas of the other threads (the scene graph's render thread, which compiles the
// software renderer's shaders and uploads pictures; the picture decoders; the network)
// keep every page they ever touched. A start-up's burst of temporary work (shader
// compiles, parsing, decoding) would so stay resident for the whole run. Once the window
// has drawn nothing for `quietMs` after a burst of frames, the free pages of every arena
// go back (malloc_trim, under a millisecond for the home screen); what is in use stays,
// and what is needed again is faulted in again.
//
// A window that keeps drawing (a playing video, an animation) is never interrupted, and a
// lone frame now and then (a blinking cursor) is no burst. Only where the C library is
// glibc; Windows' heap decommits by itself.
class HeapRelease : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultQuietMs = 250;
    // Frames before a quiet moment that make a burst worth a trim.
    static constexpr int BurstFrames = 2;

    explicit HeapRelease(QQuickWindow *window, int quietMs = DefaultQuietMs, QObject *parent = nullptr);

signals:
    // After every trim.
    void released();

private:
    void frameShown();
    void release();

    QTimer m_quiet;
    int m_frames = 0;
};
