'use strict';
const { BoundedLog } = require('./sink');

// Events for a user who has not joined the sender's namespace yet wait here, bounded in
// time, number and bytes (per pair and in all), until that user joins and authorises it.
class Holds {
  // now: the clock, in milliseconds (tests move it by hand and sweep themselves).
  constructor({ ms, max, pairBytes = Infinity, totalBytes = Infinity, log, now = Date.now }) {
    this.ms = ms;
    this.now = now;
    this.max = max;
    this.pairBytes = pairBytes;
    this.totalBytes = totalBytes;
    this.bytes = 0;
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
    const size = BoundedLog.sizeOf(item.args) + item.event.length;
    const queued = queue.reduce((sum, held) => sum + held.size, 0);
    if (queued + size > this.pairBytes || this.bytes + size > this.totalBytes) {
      this.log('socket: held events over their byte bound, event dropped');
      return false;
    }
    queue.push({ ...item, size, at: this.now() });
    this.bytes += size;
    this.queues.set(k, queue);
    return true;
  }

  take(to, from) {
    const k = this.key(to, from);
    const queue = this.queues.get(k) || [];
    this.queues.delete(k);
    this.announced.delete(k);
    this.bytes -= queue.reduce((sum, held) => sum + held.size, 0);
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
    if (this.now() - last < 1000) return false;
    this.announced.set(k, this.now());
    return true;
  }

  sweep() {
    const limit = this.now() - this.ms;
    for (const [k, queue] of this.queues) {
      const kept = queue.filter((item) => item.at >= limit);
      if (kept.length === queue.length) continue;
      this.log(`socket: ${queue.length - kept.length} held events expired and were dropped`);
      for (const held of queue) if (held.at < limit) this.bytes -= held.size;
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
