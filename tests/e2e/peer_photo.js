// Another room member sends one photo reaction: the PNG file given, base64, addressed to
// a channel. It posts it as the program does (POST /room/channel/animation); a server
// that refuses the picture there gets it through the socket relay instead, as
// "setAnimationSR" on the namespace of the receiving user, which reaches that user as
// "getAnimationSR" from this member: what a hostile member can send either way. Prints
// one JSON line ({"path": "http"|"socket"} or {"error"}) and exits.
// Usage: node peer_photo.js <url> <username> <password> <channel id> <receiver id> <png file>
'use strict';
const fs = require('fs');
const { signIn, join } = require('./peer_session');

const [url, username, password, channel, receiver, file] = process.argv.slice(2);

function done(result, code) {
  process.stdout.write(JSON.stringify(result) + '\n');
  process.exit(code);
}

async function main() {
  const image = fs.readFileSync(file).toString('base64');
  const sid = await signIn(url, username, password);
  const res = await fetch(url + '/room/channel/animation', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json', Cookie: `connect.sid=${sid}` },
    body: JSON.stringify({ type: 'photo', res_id: Number(channel), image, comment: '' }),
  });
  if (res.status === 201) return done({ path: 'http' }, 0);
  const socket = join(url, sid, receiver, (err) => done({ error: err.message }, 1));
  socket.on('connect', () => {
    // After the authorisation, which the server handles first on this socket.
    socket.emit('setAnimationSR', { type: 'photo', res_id: Number(channel), value: image, author_id: null, comment: '' });
    setTimeout(() => done({ path: 'socket', http: res.status }, 0), 500);
  });
}

main().catch((err) => done({ error: err.message }, 1));
