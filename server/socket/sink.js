'use strict';
// Test-only records of what the server received, bounded by their size in bytes: the
// oldest entries go first, and an entry that alone exceeds the bound keeps its metadata
// but not its payload.
class BoundedLog {
  constructor(maxBytes, bulky = 'payload') {
    this.maxBytes = maxBytes;
    this.bulky = bulky;
    this.items = [];
    this.sizes = [];
    this.bytes = 0;
  }

  static sizeOf(entry) {
    try {
      return Buffer.byteLength(JSON.stringify(entry) || '');
    } catch {
      return 0;
    }
  }

  record(entry) {
    let size = BoundedLog.sizeOf(entry);
    if (size > this.maxBytes) {
      entry = { ...entry, [this.bulky]: null, dropped_bytes: size };
      size = BoundedLog.sizeOf(entry);
    }
    this.items.push(entry);
    this.sizes.push(size);
    this.bytes += size;
    while (this.bytes > this.maxBytes && this.items.length > 1) {
      this.items.shift();
      this.bytes -= this.sizes.shift();
    }
  }

  list() { return this.items.slice(); }

  clear() {
    this.items = [];
    this.sizes = [];
    this.bytes = 0;
  }
}

// Received socket events. The session id itself is never kept; an authorisation is
// recorded as whether its session id was valid.
class SocketSink extends BoundedLog {
  list(event) { return event ? this.items.filter((e) => e.event === event) : this.items.slice(); }
}

module.exports = { BoundedLog, SocketSink };
