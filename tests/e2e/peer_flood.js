// A room member floods the room's public chat, on the official socket.io client: signs
// in, joins and authorises its own namespace (its channel's room) and waits until the
// receiver is announced there. Then, for each line on stdin, "short <count>" sends that
// many short public messages and "long <characters>" one message of that length; each
// batch is answered with one JSON line once the server has echoed every message of it
// back to the sender ({"sent": <total>}), or {"error"} and exit 1.
// Usage: node peer_flood.js <url> <username> <password> <own peer id> <receiver id>
'use strict';
const readline = require('readline');
const { signIn, join } = require('./peer_session');

const [url, username, password, own, receiver] = process.argv.slice(2);

function say(result) { process.stdout.write(JSON.stringify(result) + '\n'); }
function fail(message) { say({ error: message }); process.exit(1); }

async function main() {
  const sid = await signIn(url, username, password);
  const socket = join(url, sid, own, (err) => fail(err.message));
  await new Promise((resolve) => {
    const late = setTimeout(() => fail('no announcement of the receiver within 60 s'), 60000);
    socket.on('getAddPeerSA', (payload) => {
      if (payload && payload.data && String(payload.data.id) === String(receiver)) { clearTimeout(late); resolve(); }
    });
  });
  // The server echoes a public message to its author first: the batch is stored and on
  // its way to the room once every one of its bodies has come back.
  let sent = 0;
  let echoed = 0;
  let waiting = null;
  socket.on('getMessageSR', (payload) => {
    const m = payload && payload.data;
    if (!m || m.is_internal !== false || String(m.author_id) !== String(own) || m.status > 1) return;
    echoed += 1;
    if (waiting && echoed >= sent) { const done = waiting; waiting = null; done(); }
  });
  const send = (body) => {
    sent += 1;
    socket.emit('setMessageES', { data: { body, message_type: 'text', subject: username, is_internal: false } });
  };
  say({ ready: true });
  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    const [kind, n] = line.trim().split(/\s+/);
    const count = Number(n);
    if (kind === 'short') for (let i = 0; i < count; i += 1) send(`flood ${sent + 1}`);
    else if (kind === 'long') send('x'.repeat(count));
    else fail(`unknown line ${line}`);
    await new Promise((resolve) => { waiting = resolve; if (echoed >= sent) { waiting = null; resolve(); } });
    say({ sent });
  }
  process.exit(0);
}

main().catch((err) => fail(err.message));
