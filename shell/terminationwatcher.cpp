#include "terminationwatcher.h"

#include <csignal>

#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#include <qt_windows.h>
#else
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
// What asked first (a signal number, or a console event + 1); 0 while nothing has.
volatile sig_atomic_t firstRequest = 0;

#ifdef Q_OS_WIN
// The handler runs on a thread of the system's and wakes the GUI thread through an event
// object. For close, log-off and shutdown the system ends the process as soon as the
// handler returns (and after a few seconds in any case), so it waits until start-up has
// torn down and destroyed the watcher. A GUI program has no console unless one is
// attached; the window's close and the session's end reach the event loop without this.
HANDLE requested = nullptr;
HANDLE teardownDone = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (firstRequest != 0)
        TerminateProcess(GetCurrentProcess(), 1);
    firstRequest = static_cast<sig_atomic_t>(event + 1);
    SetEvent(requested);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(teardownDone, INFINITE);
    return TRUE;
}

const char *requestName(int request)
{
    switch (request - 1) {
    case CTRL_C_EVENT: return "Ctrl+C";
    case CTRL_BREAK_EVENT: return "Ctrl+Break";
    case CTRL_CLOSE_EVENT: return "console closed";
    case CTRL_LOGOFF_EVENT: return "log-off";
    case CTRL_SHUTDOWN_EVENT: return "system shutdown";
    }
    return "console event";
}
#else
// The handler does only what is safe in a signal: it notes the request and wakes the
// event loop through a pipe that the GUI thread watches.
int wakeUp[2] = {-1, -1};
const int watchedSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr size_t watchedCount = sizeof watchedSignals / sizeof watchedSignals[0];
struct sigaction previousActions[watchedCount];

void onSignal(int signal)
{
    if (firstRequest != 0) {
        // Asked again while shutting down: end now, as the default action would.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    firstRequest = signal;
    const int savedErrno = errno;
    const char byte = 1;
    (void)!::write(wakeUp[1], &byte, 1);
    errno = savedErrno;
}

const char *requestName(int request)
{
    switch (request) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    }
    return "signal";
}
#endif
}

TerminationWatcher::TerminationWatcher(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(firstRequest == 0);
#ifdef Q_OS_WIN
    requested = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    teardownDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_notifier = new QWinEventNotifier(requested, this);
    connect(m_notifier, &QWinEventNotifier::activated, this, &TerminationWatcher::takeRequest);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    if (::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Cannot watch for termination signals: %s", strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatcher::takeRequest);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : watchedSignals)
        sigaddset(&action.sa_mask, signal);
    // Interrupted system calls resume: the rest of the program never sees EINTR.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < watchedCount; ++i)
        sigaction(watchedSignals[i], &action, &previousActions[i]);
#endif
}

TerminationWatcher::~TerminationWatcher()
{
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    delete m_notifier;
    SetEvent(teardownDone);
#else
    if (!m_notifier)
        return;
    for (size_t i = 0; i < watchedCount; ++i)
        sigaction(watchedSignals[i], &previousActions[i], nullptr);
    delete m_notifier;
    ::close(wakeUp[0]);
    ::close(wakeUp[1]);
    wakeUp[0] = wakeUp[1] = -1;
#endif
}

void TerminationWatcher::takeRequest()
{
#ifndef Q_OS_WIN
    char bytes[16];
    while (::read(wakeUp[0], bytes, sizeof bytes) > 0) {
    }
#endif
    // Only the first request is taken here; a later one ends the process in the handler.
    m_notifier->setEnabled(false);
    qInfo("Termination requested (%s): shutting down", requestName(firstRequest));
    emit terminationRequested();
}
