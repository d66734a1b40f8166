'use strict';
// What one connection has waiting for the store. A client that sends faster than the
// store answers is read no further (its WebSocket is paused, so TCP holds the sender back
// and nothing it sent is lost) until half of what waits is done. Past the bound, what
// cannot be paused (long-polling) is dropped, each event with a line, and so is what a
// paused WebSocket still hands over past HARD times the bound (the frames of a read it
// had taken in already; one read holds a few hundred events at most).
const HARD = 8;

// The WebSocket under an engine.io connection, when it can stop reading.
function pausable(conn) {
  const transport = conn && conn.transport;
  const ws = transport && transport.name === 'websocket' ? transport.socket : null;
  return ws && typeof ws.pause === 'function' && typeof ws.resume === 'function' ? ws : null;
}

class Backlog {
  constructor(conn, limit, log) {
    this.conn = conn;
    this.limit = limit;
    this.log = log;
    this.waiting = 0;
    this.paused = null;
  }

  // One more event is to wait; false when it is dropped instead.
  take() {
    if (this.waiting >= this.limit) {
      const ws = this.paused || pausable(this.conn);
      if (!ws || this.waiting >= this.limit * HARD) return false;
      if (!this.paused) {
        ws.pause();
        this.paused = ws;
        this.log(`socket: a connection with ${this.waiting} events waiting for the store is read no further until half of them are done`);
      }
    }
    this.waiting += 1;
    return true;
  }

  // One event that waited is done.
  done() {
    this.waiting -= 1;
    if (this.paused && this.waiting <= this.limit / 2) {
      const ws = this.paused;
      this.paused = null;
      ws.resume();
    }
  }
}

module.exports = { Backlog };
