// Another user for the end-to-end tests, on the official socket.io client: signs in,
// joins and authorises the namespace of one peer, waits for one event there and prints
// it as one JSON line ({"event", "payload"}, or {"error"} and exit 1). It stays in the
// room until its stdin closes.
// Usage: node peer_client.js <url> <username> <password> <peer id> <event> [timeout ms]
'use strict';
const path = require('path');
const { io } = require(path.join(__dirname, '..', '..', 'server', 'node_modules', 'socket.io-client'));

const [url, username, password, peer, event, timeout = '15000'] = process.argv.slice(2);

let heard = false;
function done(result, code) {
  if (heard) return;
  heard = true;
  process.stdout.write(JSON.stringify(result) + '\n');
  if (code !== 0) process.exit(code);
}
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();

async function main() {
  const res = await fetch(url + '/auth', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
    body: JSON.stringify({ username, password }),
  });
  if (res.status !== 200) return done({ error: `sign-in answered ${res.status}` }, 1);
  const sid = (await res.json())['connect.sid'];
  const socket = io(`${url}/${peer}`, { transports: ['websocket'], reconnection: false });
  setTimeout(() => done({ error: `no ${event} within ${timeout} ms` }, 1), Number(timeout));
  socket.on(event, (payload) => done({ event, payload }, 0));
  socket.on('connect', () => socket.emit('setAuthSocket', { 'connect.sid': sid }));
  socket.on('connect_error', (err) => done({ error: err.message }, 1));
}

main().catch((err) => done({ error: err.message }, 1));
