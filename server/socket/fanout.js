'use strict';
// Writes events to many sockets. Sending to a socket costs a system call each time, and in
// a room of thousands those calls are what fills the server's core; so what a room hears
// is collected and written to each socket in one go:
// - `later` is for what may wait a little (joins, departures, status changes): it waits
//   for the next flush, at the end of the window (`windowMs`) or at the next `now`,
//   whichever comes first;
// - `now` is for what should not wait (chat, reactions): it flushes at once, after
//   whatever waited, so each socket keeps the order in which events were given.
// A flush writes every connection's share (a client holds the room's namespace and its own
// on one connection) as one write of several WebSocket frames, each still its own
// socket.io event, so clients see exactly what they would have seen one by one; a slice
// of connections a turn of the event loop, so a room never holds the server for a whole
// broadcast, and what arrives meanwhile (the next message, its echo) is handled between
// slices. Flushes go out strictly one after another.
class Fanout {
  // slice: connections written per turn; windowMs: how long `later` events may wait (0: they go
  // out at once); timers and defer: how the window and the next turn are asked for (tests
  // hand in their own).
  constructor({ slice, windowMs = 0, timers = { setTimeout, clearTimeout }, defer = setImmediate }) {
    this.slice = Math.max(1, slice);
    this.windowMs = windowMs;
    this.timers = timers;
    this.defer = defer;
    this.pending = [];
    this.timer = null;
    this.batches = [];
    this.scheduled = false;
    this.closed = false;
  }

  // `sockets` is a snapshot of the receivers; `packetFor(socket)` gives the packet (made
  // with `eventPacket`) for one of them.
  later(sockets, packetFor) {
    if (!this.add(sockets, packetFor)) return;
    if (!this.windowMs) return this.flush();
    if (this.timer === null) {
      this.timer = this.timers.setTimeout(() => {
        this.timer = null;
        this.flush();
      }, this.windowMs);
      if (this.timer && this.timer.unref) this.timer.unref();
    }
  }

  now(sockets, packetFor) {
    if (this.add(sockets, packetFor)) this.flush();
  }

  add(sockets, packetFor) {
    if (this.closed || !sockets.length) return false;
    this.pending.push({ sockets, packetFor });
    return true;
  }

  // What waited becomes one batch: for each connection, its sockets' packets in the order
  // given.
  flush() {
    if (this.timer !== null) {
      this.timers.clearTimeout(this.timer);
      this.timer = null;
    }
    if (this.closed || !this.pending.length) return;
    const jobs = this.pending;
    this.pending = [];
    const shares = new Map();
    for (const { sockets, packetFor } of jobs) {
      for (const socket of sockets) {
        const share = shares.get(socket.client);
        const item = { socket, packet: packetFor(socket) };
        if (share) share.push(item);
        else shares.set(socket.client, [item]);
      }
    }
    this.batches.push({ shares: [...shares], next: 0 });
    // The first slice goes out at once, so a small room sees no delay at all.
    if (!this.scheduled) this.run();
  }

  run() {
    this.scheduled = false;
    let budget = this.slice;
    while (this.batches.length && budget > 0 && !this.closed) {
      const batch = this.batches[0];
      for (; batch.next < batch.shares.length && budget > 0; batch.next += 1, budget -= 1) {
        const [client, items] = batch.shares[batch.next];
        // A socket that left or lost its rights since the snapshot is passed over.
        const packets = [];
        for (const { socket, packet } of items) if (socket.connected && socket.data.user) packets.push(packet);
        if (packets.length) writePackets(client, packets);
      }
      if (batch.next >= batch.shares.length) this.batches.shift();
    }
    if (this.batches.length && !this.closed) {
      this.scheduled = true;
      this.defer(() => this.run());
    }
  }

  close() {
    this.closed = true;
    if (this.timer !== null) this.timers.clearTimeout(this.timer);
    this.timer = null;
    this.pending = [];
    this.batches = [];
  }
}

// The header of an unmasked, final WebSocket text frame of `length` bytes (what a server
// sends).
function frameHeader(length) {
  if (length < 126) return Buffer.from([0x81, length]);
  if (length < 65536) {
    const header = Buffer.allocUnsafe(4);
    header[0] = 0x81;
    header[1] = 126;
    header.writeUInt16BE(length, 2);
    return header;
  }
  const header = Buffer.allocUnsafe(10);
  header[0] = 0x81;
  header[1] = 127;
  header.writeBigUInt64BE(BigInt(length), 2);
  return header;
}

// The socket.io packet of an event (`json`, the JSON array of its name and arguments) on
// namespace `nsp`, as the parser writes an event without binary parts ("2", the namespace
// and a comma, the JSON array): `text` for the engine, and `frame`, the whole WebSocket
// frame of the engine.io message ("4" and the text), built once for every socket it goes
// to.
function eventPacket(nsp, json) {
  const text = `2${nsp},${json}`;
  const length = Buffer.byteLength(text) + 1;
  const header = frameHeader(length);
  const frame = Buffer.allocUnsafe(header.length + length);
  header.copy(frame, 0);
  frame[header.length] = 0x34; // "4", an engine.io message
  frame.write(text, header.length + 1);
  return { text, frame };
}

// Whether the connection's transport takes frames made here: a WebSocket without
// compression (the engine's own test for pre-encoded frames). A long-polling client gets
// each packet encoded by the engine instead.
function takesFrames(conn) {
  const transport = conn.transport;
  return !!transport && transport.name === 'websocket' && !(transport.opts && transport.opts.perMessageDeflate)
    && !!transport.socket && !!transport.socket._sender && typeof transport.socket._sender.sendFrame === 'function';
}

// Writes `packets` to the socket.io `client` (one engine connection) in order, so they
// queue behind what the engine holds already and count towards the bound on what waits
// for the connection. Over a WebSocket they go as one write of their frames; the frames'
// bytes stand as the packet's data for that count, and are never encoded again.
function writePackets(client, packets) {
  const conn = client.conn;
  if (!takesFrames(conn)) {
    for (const p of packets) client.writeToEngine(p.text, { preEncoded: true });
    return;
  }
  const frame = packets.length === 1 ? packets[0].frame : Buffer.concat(packets.map((p) => p.frame));
  conn.write(frame, { wsPreEncodedFrame: [frame] });
}

module.exports = { Fanout, eventPacket, writePackets };
