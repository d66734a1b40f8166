'use strict';
const crypto = require('crypto');
const { createClient } = require('redis');

// The Redis connections of one server process when REDIS_URL is set: one for commands
// (counters, held events, codes, tokens) and a publisher and a subscriber for the
// socket.io adapter, which must not share a connection with anything else. `node` names
// this process to the others and makes its counter entries unique.
async function connectShared(url, log) {
  if (!url) return null;
  // Commands fail at once while Redis is away (a request answers 500 instead of hanging);
  // what goes to the other processes waits for the connection to come back, in order.
  const client = createClient({ url, disableOfflineQueue: true });
  const pub = createClient({ url });
  const sub = createClient({ url });
  // A dropped connection is reconnected by the client (again and again while Redis is
  // away): one line says why it dropped, one that it is back.
  for (const [name, c] of [['commands', client], ['publish', pub], ['subscribe', sub]]) {
    let down = false;
    c.on('error', (err) => {
      if (!down) log(`redis: ${name} connection lost: ${err.message}; reconnecting`);
      down = true;
    });
    c.on('ready', () => {
      if (down) log(`redis: ${name} connection back`);
      down = false;
    });
  }
  // The socket.io adapter publishes without waiting for the answer: a publish that the
  // lost connection fails would be an unhandled rejection, which ends the process. What
  // it carried is lost with the connection either way (a message's echo waits for Redis,
  // so its author sees no echo).
  const publish = pub.publish.bind(pub);
  pub.publish = (...args) => {
    const sent = publish(...args);
    sent.catch(() => {});
    return sent;
  };
  await Promise.all([client.connect(), pub.connect(), sub.connect()]);
  const node = crypto.randomBytes(6).toString('hex');
  log(`redis: connected, process ${node}`);
  return {
    client,
    pub,
    sub,
    node,
    async close() {
      await Promise.allSettled([client.quit(), pub.quit(), sub.quit()]);
    },
  };
}

module.exports = { connectShared };
