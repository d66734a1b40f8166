'use strict';
// Test-only record of received socket events. The session id itself is never kept; an
// authorisation is recorded as whether its session id was valid.
class SocketSink {
  constructor(max = 2000) {
    this.max = max;
    this.items = [];
  }

  record(entry) {
    this.items.push(entry);
    if (this.items.length > this.max) this.items.splice(0, this.items.length - this.max);
  }

  list(event) { return event ? this.items.filter((e) => e.event === event) : this.items.slice(); }

  clear() { this.items = []; }
}

module.exports = { SocketSink };
