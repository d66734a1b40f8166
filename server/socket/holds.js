'use strict';
// Events for a user who has not joined the sender's namespace yet wait here, bounded in
// time and number, until that user joins and authorises it.
class Holds {
  constructor({ ms, max, log }) {
    this.ms = ms;
    this.max = max;
    this.log = log;
    this.queues = new Map();
    this.announced = new Map();
    this.timer = setInterval(() => this.sweep(), Math.min(1000, Math.max(50, ms / 4)));
    this.timer.unref();
  }

  key(to, from) { return `${to}<${from}`; }

  push(to, from, item) {
    const k = this.key(to, from);
    const queue = this.queues.get(k) || [];
    if (queue.length >= this.max) {
      this.log('socket: held queue full, event dropped');
      return false;
    }
    queue.push({ ...item, at: Date.now() });
    this.queues.set(k, queue);
    return true;
  }

  take(to, from) {
    const k = this.key(to, from);
    const queue = this.queues.get(k) || [];
    this.queues.delete(k);
    this.announced.delete(k);
    return queue;
  }

  sendersFor(to) {
    const prefix = `${to}<`;
    return [...this.queues.keys()].filter((k) => k.startsWith(prefix)).map((k) => Number(k.slice(prefix.length)));
  }

  // Announce at most once a second per pair, however many events pile up.
  shouldAnnounce(to, from) {
    const k = this.key(to, from);
    const last = this.announced.get(k) || 0;
    if (Date.now() - last < 1000) return false;
    this.announced.set(k, Date.now());
    return true;
  }

  sweep() {
    const limit = Date.now() - this.ms;
    for (const [k, queue] of this.queues) {
      const kept = queue.filter((item) => item.at >= limit);
      if (kept.length === queue.length) continue;
      this.log(`socket: ${queue.length - kept.length} held events expired and were dropped`);
      if (kept.length) this.queues.set(k, kept);
      else {
        this.queues.delete(k);
        this.announced.delete(k);
      }
    }
  }

  close() { clearInterval(this.timer); }
}

module.exports = { Holds };
