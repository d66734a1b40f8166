'use strict';
const crypto = require('crypto');
const { createClient } = require('redis');

// The Redis connections of one server process when REDIS_URL is set: one for commands
// (counters, held events, codes, tokens) and a publisher and a subscriber for the
// socket.io adapter, which must not share a connection with anything else. `node` names
// this process to the others and makes its counter entries unique.
async function connectShared(url, log) {
  if (!url) return null;
  const client = createClient({ url });
  const pub = client.duplicate();
  const sub = client.duplicate();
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
