#pragma once

#include <QObject>

class QSocketNotifier;
class QWinEventNotifier;

// Turns the system's request to stop (SIGTERM, SIGINT, SIGHUP on Linux; Ctrl+C, Ctrl+Break
// and the console's close on Windows) into one notification on the GUI thread, so start-up
// can quit its event loop and tear down as after the last window closed: the engine
// first (its sockets close), then the bridge, whose pending credential writes get their
// bounded wait and whose settings are synced. Dying in the signal would lose all of that.
//
// A second request while that teardown runs ends the process at once, for a shutdown that
// hangs. One instance per process; it keeps watching until destroyed, so start-up creates
// it right after the application object and it outlives everything torn down after the loop.
class TerminationWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject *parent = nullptr);
    ~TerminationWatcher() override;

signals:
    void terminationRequested();

private:
    void takeRequest();

#ifdef Q_OS_WIN
    QWinEventNotifier *m_notifier = nullptr;
#else
    QSocketNotifier *m_notifier = nullptr;
#endif
};
