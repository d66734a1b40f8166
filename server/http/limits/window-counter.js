'use strict';

// Counts events per key over a sliding window: what a key did in the last `windowMs`.
// The whole interface is take / add / give / count / retryAfterMs, each per key, so a
// store shared by several servers (Redis sorted sets, say) can stand in for this one.
// Memory is bounded: a key keeps at most `cap` stamps (its count saturates there), keys
// whose window has passed are swept, and past `maxKeys` the oldest keys are forgotten.
class WindowCounter {
  constructor({ windowMs, now = Date.now, cap = 1000, maxKeys = 100000 }) {
    this.windowMs = windowMs;
    this.now = now;
    this.cap = cap;
    this.maxKeys = maxKeys;
    this.keys = new Map(); // key -> stamps, oldest first
    this.operations = 0;
  }

  // The stamps of `key` still inside the window (dropping the older ones).
  stamps(key) {
    const list = this.keys.get(key);
    if (!list) return null;
    const since = this.now() - this.windowMs;
    let old = 0;
    while (old < list.length && list[old] <= since) ++old;
    if (old) list.splice(0, old);
    if (list.length === 0) {
      this.keys.delete(key);
      return null;
    }
    return list;
  }

  count(key) {
    const list = this.stamps(key);
    return list ? list.length : 0;
  }

  // Records `n` events for `key` when that keeps it within `limit`; false (and nothing
  // recorded) otherwise.
  take(key, limit, n = 1) {
    if (this.count(key) + n > limit) return false;
    this.add(key, n);
    return true;
  }

  // Records `n` events whatever the count; returns the new count.
  add(key, n = 1) {
    this.housekeep();
    let list = this.stamps(key);
    if (!list) {
      list = [];
      this.keys.set(key, list);
    }
    const at = this.now();
    for (let i = 0; i < n && list.length < this.cap; ++i) list.push(at);
    return list.length;
  }

  // Takes back the newest `n` events of `key` (an attempt that turned out not to count).
  give(key, n = 1) {
    const list = this.stamps(key);
    if (!list) return;
    list.splice(Math.max(0, list.length - n), n);
    if (list.length === 0) this.keys.delete(key);
  }

  // How long until `key` has one event fewer in its window (0 when it has none).
  retryAfterMs(key) {
    const list = this.stamps(key);
    return list ? Math.max(0, list[0] + this.windowMs - this.now()) : 0;
  }

  housekeep() {
    if (++this.operations % 1000 !== 0 && this.keys.size < this.maxKeys) return;
    for (const key of [...this.keys.keys()]) this.stamps(key);
    // Still too many live keys: forget the ones made first rather than grow.
    for (const key of this.keys.keys()) {
      if (this.keys.size < this.maxKeys) break;
      this.keys.delete(key);
    }
  }
}

module.exports = { WindowCounter };
