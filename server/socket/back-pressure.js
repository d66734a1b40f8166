'use strict';

// Bounds what waits to go out on each engine.io connection. A receiver that stops reading
// leaves everything sent to it in the server: first in the engine's write buffer (the
// websocket transport takes no more while its last frames are unsent), then in the
// WebSocket's own send buffer. Once `maxBytes` wait there, the next packet drops the
// connection with a log line, and what waited is freed with it. The bound is checked
// before each packet is added, so a single event above it still reaches a receiver that
// reads.
function packetBytes(packet) {
  const data = packet && packet.data;
  if (typeof data === 'string') return data.length; // close enough: socket.io frames are mostly ASCII JSON
  return data && typeof data.byteLength === 'number' ? data.byteLength : 0;
}

// Bytes that the connection holds and the peer has not taken yet.
function waitingBytes(conn) {
  const ws = conn.transport && conn.transport.socket;
  const inSocket = ws && typeof ws.bufferedAmount === 'number' ? ws.bufferedAmount : 0;
  return conn.queuedBytes + inSocket;
}

function drop(conn, waiting, maxBytes, log) {
  conn.dropped = true;
  log(`socket: connection dropped: ${waiting} bytes waiting for a receiver that does not read, above the limit of ${maxBytes}`);
  const ws = conn.transport && conn.transport.socket;
  // terminate() frees the socket at once; a closing handshake would wait on the very
  // peer that stopped reading.
  if (ws && typeof ws.terminate === 'function') ws.terminate();
  else conn.close(true);
}

function watch(conn, maxBytes, log) {
  conn.queuedBytes = 0;
  conn.dropped = false;
  conn.on('packetCreate', (packet) => {
    if (conn.dropped) return;
    const waiting = waitingBytes(conn);
    if (waiting >= maxBytes) return drop(conn, waiting, maxBytes, log);
    conn.queuedBytes += packetBytes(packet);
  });
  // The write buffer went to the transport; from here on the socket's own count holds it.
  conn.on('flush', (packets) => {
    for (const packet of packets) conn.queuedBytes -= packetBytes(packet);
    if (conn.queuedBytes < 0) conn.queuedBytes = 0;
  });
}

// 0 turns the bound off.
function watchBackPressure(engine, maxBytes, log) {
  if (!maxBytes) return;
  engine.on('connection', (conn) => watch(conn, maxBytes, log));
}

module.exports = { watchBackPressure, waitingBytes };
