// What the end-to-end peers share: signing in over HTTP and joining one peer's namespace
// with the official socket.io client, authorised with the session.
'use strict';
const path = require('path');
const { io } = require(path.join(__dirname, '..', '..', 'server', 'node_modules', 'socket.io-client'));

async function signIn(url, username, password) {
  const res = await fetch(url + '/auth', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
    body: JSON.stringify({ username, password }),
  });
  if (res.status !== 200) throw new Error(`sign-in answered ${res.status}`);
  return (await res.json())['connect.sid'];
}

// The socket on "/<peer>", authorised once connected; `onError` hears a failed connection.
function join(url, sid, peer, onError) {
  const socket = io(`${url}/${peer}`, { transports: ['websocket'], reconnection: false });
  socket.on('connect', () => socket.emit('setAuthSocket', { 'connect.sid': sid }));
  socket.on('connect_error', (err) => onError(err));
  return socket;
}

module.exports = { signIn, join };
