'use strict';
// Messages between the server processes of one deployment, through the socket.io
// adapter's server-side events on the main namespace: with the Redis adapter they go out
// on one Redis channel, so what one process sends reaches each other in the order sent.
// A process never receives its own.
class ClusterBus {
  // pub: the adapter's publishing connection.
  constructor(io, pub) {
    this.nsp = io.of('/');
    this.pub = pub;
  }

  send(msg) { this.nsp.serverSideEmit('mirava', msg); }

  // Resolves once Redis has passed on everything sent so far: it answers one connection's
  // commands in order, and hands a published message to its subscribers before it
  // answers the PUBLISH.
  flushed() { return this.pub.ping(); }

  on(handler) {
    this.nsp.on('mirava', (msg) => {
      try {
        handler(msg);
      } catch (err) {
        console.error(`cluster: message handling failed: ${err.message}`);
      }
    });
  }
}

module.exports = { ClusterBus };
