// Another user for the end-to-end tests, on the official socket.io client: signs in,
// joins and authorises the namespace of one peer, waits for one event there and prints
// it as one JSON line ({"event", "payload"}, or {"error"} and exit 1). It stays in the
// room until its stdin closes.
// Usage: node peer_client.js <url> <username> <password> <peer id> <event> [timeout ms]
'use strict';
const { signIn, join } = require('./peer_session');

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
  const sid = await signIn(url, username, password);
  const socket = join(url, sid, peer, (err) => done({ error: err.message }, 1));
  setTimeout(() => done({ error: `no ${event} within ${timeout} ms` }, 1), Number(timeout));
  socket.on(event, (payload) => done({ event, payload }, 0));
}

main().catch((err) => done({ error: err.message }, 1));
