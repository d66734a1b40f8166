#include "heaprelease.h"

#include <QQuickWindow>

#ifdef __GLIBC__
#include <malloc.h>
#endif

HeapRelease::HeapRelease(QQuickWindow *window, int quietMs, QObject *parent) : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietMs);
    connect(&m_quiet, &QTimer::timeout, this, &HeapRelease::release);
    // The threaded render loop swaps on its render thread; the timer lives on this one.
    if (window)
        connect(window, &QQuickWindow::frameSwapped, this, &HeapRelease::frameShown, Qt::QueuedConnection);
}

void HeapRelease::frameShown()
{
    ++m_frames;
    m_quiet.start();
}

void HeapRelease::release()
{
    const bool burst = m_frames >= BurstFrames;
    m_frames = 0;
    if (!burst)
        return;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    emit released();
}
