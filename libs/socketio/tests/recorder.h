/*
 * Records client callbacks so that a test can check them from its own thread. attach() covers
 * opened and closed namespaces, while handler() must be registered with the client for each event
 * of interest. Writers and readers lock the same mutex, and the readers return copies, so a test
 * can go through a result while further callbacks arrive.
 */
#pragma once

#include "sioclient.h"

#include <QMutex>
#include <QStringList>
#include <vector>

// Collects what a client's handlers and listeners saw on the client's thread.
class Recorder
{
public:
    // One handler call, with its arguments in the order received.
    struct Event {
        QString nsp;
        QString name;
        std::vector<SioMessage::Ptr> args;
    };

    void attach(SioClient &client)
    {
        client.setOpenListener([this](const QString &nsp) { QMutexLocker l(&m_mutex); m_opened << nsp; });
        client.setCloseListener([this](const QString &nsp) { QMutexLocker l(&m_mutex); m_closed << nsp; });
    }
    // Each returned handler appends to the same list, so events of several namespaces end up in
    // one order of arrival.
    SioClient::EventHandler handler()
    {
        return [this](const QString &nsp, const QString &name, const std::vector<SioMessage::Ptr> &args) {
            QMutexLocker l(&m_mutex);
            // Copies the pointers, not the trees, so the recorded arguments stay alive after the
            // callback returns.
            m_events.push_back({nsp, name, args});
        };
    }
    QStringList opened() { QMutexLocker l(&m_mutex); return m_opened; }
    QStringList closed() { QMutexLocker l(&m_mutex); return m_closed; }
    std::vector<Event> events() { QMutexLocker l(&m_mutex); return m_events; }
    int count() { QMutexLocker l(&m_mutex); return int(m_events.size()); }
    // Empties the three lists under one lock, so no reader sees only some of them cleared.
    void clear() { QMutexLocker l(&m_mutex); m_events.clear(); m_opened.clear(); m_closed.clear(); }

private:
    QMutex m_mutex;
    QStringList m_opened;
    QStringList m_closed;
    std::vector<Event> m_events;
};
