'use strict';
// Messages between the server processes of one deployment, through the socket.io
// adapter's server-side events on the main namespace: with the Redis adapter they go out
// on one Redis channel, so what one process sends reaches each other in the order sent.
// A process never receives its own.
class ClusterBus {
  constructor(io) {
    this.nsp = io.of('/');
  }

  send(msg) { this.nsp.serverSideEmit('mirava', msg); }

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
