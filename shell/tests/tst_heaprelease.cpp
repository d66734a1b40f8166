// The heap goes back to the system after a burst of frames, not during one and not for a
// lone frame; and what a thread's arena freed really leaves the resident memory.
#include "heaprelease.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <thread>
#include <vector>

namespace {
const int quietMs = 100;

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Frames one after the other, each asked for once the last one is on screen.
void drawFrames(QQuickWindow &window, int frames)
{
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    for (int i = 0; i < frames; ++i) {
        window.update();
        QVERIFY(swapped.wait(5000));
    }
}
}

class tst_HeapRelease : public QObject
{
    Q_OBJECT

private slots:
    void releasesAfterABurstOnly()
    {
        QQuickWindow window;
        window.resize(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first frames of a shown window come in a run of their own: wait until the
        // window has gone quiet, so that the lone frame below is alone.
        QSignalSpy exposedFrames(&window, &QQuickWindow::frameSwapped);
        while (exposedFrames.wait(4 * quietMs)) {
        }

        HeapRelease release(&window, quietMs);
        QSignalSpy released(&release, &HeapRelease::released);

        // A lone frame, as a cursor blink draws: no trim.
        drawFrames(window, 1);
        QVERIFY(!released.wait(4 * quietMs));

        // A burst: nothing while it lasts, one trim once it has settled.
        QElapsedTimer burst;
        burst.start();
        while (burst.elapsed() < 3 * quietMs)
            drawFrames(window, 1);
        QCOMPARE(released.count(), 0);
        QVERIFY(released.wait(5000));
        QVERIFY(!released.wait(4 * quietMs));
        QCOMPARE(released.count(), 1);
    }

    // What a thread freed below a block it still holds stays in its arena until trimmed.
#ifdef __GLIBC__
    void returnsWhatAThreadFreed()
    {
        QQuickWindow window;
        window.resize(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        HeapRelease release(&window, quietMs);
        QSignalSpy released(&release, &HeapRelease::released);

        const size_t blocks = 200000, size = 256; // about 50 MB
        void *kept = nullptr;
        std::thread worker([&] {
            std::vector<char *> held;
            held.reserve(blocks);
            for (size_t i = 0; i < blocks; ++i) {
                held.push_back(static_cast<char *>(malloc(size)));
                memset(held.back(), 1, size);
            }
            kept = malloc(size); // above them all: the arena's top cannot shrink by itself
            for (char *block : held)
                free(block);
        });
        worker.join();
        const qint64 before = residentKb();

        drawFrames(window, HeapRelease::BurstFrames);
        QVERIFY(released.wait(5000));
        const qint64 after = residentKb();
        free(kept);
        QVERIFY2(before - after > 30 * 1024,
                 qPrintable(QStringLiteral("resident %1 kB before, %2 kB after").arg(before).arg(after)));
    }
#endif
};

QTEST_MAIN(tst_HeapRelease)
#include "tst_heaprelease.moc"
