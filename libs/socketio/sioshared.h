/*
 * Holds the registered callbacks and the open flag for use from several threads. handler() and
 * listener() return copies made under the lock, so a caller can invoke the callback after the lock
 * is released, and the callback may then take the mutex itself without deadlock.
 */
#pragma once

#include "siomessage.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <vector>

// State that the caller's threads and the network thread both touch, under one lock.
struct SioShared
{
    using EventHandler = std::function<void(const QString &nsp, const QString &name,
                                            const std::vector<SioMessage::Ptr> &args)>;
    using NamespaceListener = std::function<void(const QString &nsp)>;

    QMutex mutex;
    QHash<QString, QHash<QString, EventHandler>> handlers;
    NamespaceListener openListener;
    NamespaceListener closeListener;
    // Atomic, so it can be read without taking the mutex.
    std::atomic<bool> open{false};

    // Returns an empty function when the namespace or the name is unknown, so the result must be
    // tested before it is called.
    EventHandler handler(const QString &nsp, const QString &name)
    {
        QMutexLocker lock(&mutex);
        auto n = handlers.constFind(nsp);
        if (n == handlers.constEnd())
            return nullptr;
        return n->value(name);
    }
    NamespaceListener listener(bool opened)
    {
        QMutexLocker lock(&mutex);
        return opened ? openListener : closeListener;
    }
};
