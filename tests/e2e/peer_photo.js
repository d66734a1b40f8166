// Another room member sends one photo reaction: the PNG file given, base64, addressed to
// a channel. It joins the channel's room first (the server takes reactions from room
// members only) and waits until the receiver is announced there (so the receiver is in
// the room to get it), then posts it as the program does (POST /room/channel/animation).
// Prints one JSON line ({"path": "http"} or {"error"}) and exits.
// Usage: node peer_photo.js <url> <username> <password> <channel id> <receiver id> <png file>
'use strict';
const fs = require('fs');
const path = require('path');
const { signIn } = require('./peer_session');
const { io } = require(path.join(__dirname, '..', '..', 'server', 'node_modules', 'socket.io-client'));

const [url, username, password, channel, receiver, file] = process.argv.slice(2);

function done(result, code) {
  process.stdout.write(JSON.stringify(result) + '\n');
  process.exit(code);
}

// Resolves once the receiver is announced in the channel's room: the server announces
// every member to a newcomer, and a later member when it comes.
function joinRoom(sid) {
  return new Promise((resolve, reject) => {
    const socket = io(`${url}/${channel}`, { transports: ['websocket'], reconnection: false });
    socket.on('getAddPeerSA', (payload) => {
      if (payload && payload.data && String(payload.data.id) === String(receiver)) resolve(socket);
    });
    socket.on('connect', () => socket.emit('setAuthSocket', { 'connect.sid': sid }, (answer) => {
      if (!answer || !answer.ok) reject(new Error('authorisation refused'));
    }));
    socket.on('connect_error', reject);
  });
}

async function main() {
  const image = fs.readFileSync(file).toString('base64');
  const sid = await signIn(url, username, password);
  await joinRoom(sid);
  const res = await fetch(url + '/room/channel/animation', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json', Cookie: `connect.sid=${sid}` },
    body: JSON.stringify({ type: 'photo', res_id: Number(channel), image, comment: '' }),
  });
  if (res.status === 201) return done({ path: 'http' }, 0);
  done({ error: `the server answered ${res.status}: ${await res.text()}` }, 1);
}

main().catch((err) => done({ error: err.message }, 1));
