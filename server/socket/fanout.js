'use strict';
// Writes events to many sockets, encoded once, a slice of sockets a turn of the event loop:
// a room of thousands never holds the server for a whole broadcast, so what arrives
// meanwhile (the next chat message, its echo) is handled between slices. Jobs go out
// strictly in the order they were given, so two events to one socket keep their order.
class Fanout {
  // slice: sockets written per turn; defer: how the next turn is asked for (tests may
  // hand in their own).
  constructor({ slice, defer = setImmediate }) {
    this.slice = Math.max(1, slice);
    this.defer = defer;
    this.queue = [];
    this.scheduled = false;
    this.closed = false;
  }

  // `packetFor(socket)` gives the encoded packets for one socket; `sockets` is a snapshot.
  push(sockets, packetFor) {
    if (this.closed || !sockets.length) return;
    this.queue.push({ sockets, packetFor, next: 0 });
    // The first slice goes out at once, so a small room sees no delay at all.
    if (!this.scheduled) this.run();
  }

  run() {
    this.scheduled = false;
    let budget = this.slice;
    while (this.queue.length && budget > 0 && !this.closed) {
      const job = this.queue[0];
      for (; job.next < job.sockets.length && budget > 0; job.next += 1, budget -= 1) {
        const socket = job.sockets[job.next];
        // One that left or lost its rights since the snapshot is passed over.
        if (socket.connected && socket.data.user) socket.client.writeToEngine(job.packetFor(socket), { preEncoded: true });
      }
      if (job.next >= job.sockets.length) this.queue.shift();
    }
    if (this.queue.length && !this.closed) {
      this.scheduled = true;
      this.defer(() => this.run());
    }
  }

  close() {
    this.closed = true;
    this.queue = [];
  }
}

// The socket.io packet of `event` with `payload` on namespace `nsp`, as the parser writes
// an event without binary parts ("2", the namespace and a comma, the JSON array), so one
// JSON text serves every namespace of a fan-out.
function eventPacket(nsp, json) { return [`2${nsp},${json}`]; }

module.exports = { Fanout, eventPacket };
