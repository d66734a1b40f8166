'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, settle, manualTimers } = require('./helpers');
const { png } = require('./media-fixtures');

const login = (env, name) => env.client(name).signIn({ username: name, password: name });

test('joining a channel announces the newcomer to the members and the members to the newcomer', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const streamer = await login(env, 'streamer');
  const viewer = await login(env, 'viewer');
  const guest = await login(env, 'guest');
  await streamer.join(7);
  await guest.join(7);
  // The channel owner learns of the guest on its own namespace.
  assert.equal((await streamer.waitFor('getAddPeerSA', 7, (p) => p.data.id === 42)).payload.data.name, 'Guest');

  await viewer.join(7);
  await streamer.waitFor('getAddPeerSA', 7, (p) => p.data.id === 41);
  await guest.waitFor('getAddPeerSA', 7, (p) => p.data.id === 41);
  const told = viewer.received('getAddPeerSA', 7).map((e) => e.payload.data.id).sort();
  assert.deepEqual(told, [42, 7].sort(), 'the viewer learns everybody present, the channel included');
  assert.ok(viewer.received('getAddPeerSA', 7).every((e) => !('email' in e.payload.data)), 'announcements carry public fields only');

  const peer = await viewer.http('GET', '/peers/7');
  assert.equal(peer.data.npeers, 2, 'two users besides the owner are in the room');

  // The owner returning to its channel learns who is in it.
  streamer.leave(7);
  await settle(150);
  assert.equal(guest.received('getRemovePeerSA', 7).length, 0, 'an owner never leaves its own room');
  const back = env.client('streamer2');
  Object.assign(back, { sid: streamer.sid, cookie: streamer.cookie });
  await back.join(7);
  await back.waitFor('getAddPeerSA', 7, (p) => p.data.id === 41);
  await back.waitFor('getAddPeerSA', 7, (p) => p.data.id === 42);
  assert.deepEqual(back.received('getAddPeerSA', 7).map((e) => e.payload.data.id).sort(), [41, 42]);

  viewer.leave(7);
  await back.waitFor('getRemovePeerSA', 7, (p) => p.data.id === 41);
  await guest.waitFor('getRemovePeerSA', 7, (p) => p.data.id === 41);
});

test('a status change goes to everyone joined to that peer namespace except the peer itself', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const streamer = await login(env, 'streamer');
  const viewer = await login(env, 'viewer');
  const guest = await login(env, 'guest');
  await streamer.join(7);
  await viewer.join(7);
  await guest.join(42);

  const res = await streamer.http('PATCH', '/peers/7', { json: { status: 'stream' } });
  assert.equal(res.status, 200);
  const got = await viewer.waitFor('getStatusESR', 7);
  assert.deepEqual(got.payload, { data: { id: 7, status: 'stream' } });
  await settle(100);
  assert.equal(streamer.received('getStatusESR').length, 0);
  assert.equal(guest.received('getStatusESR').length, 0);
});

test('a dropped connection sets the user offline after the grace period; a quick return does not', async (t) => {
  // The grace period ends when the test fires its timer.
  const timers = manualTimers();
  const env = await startServer({ presenceGraceMs: 1000, timers });
  t.after(() => env.stop());
  const streamer = await login(env, 'streamer');
  const viewer = await login(env, 'viewer');
  await streamer.join(7);
  await viewer.join(41);
  await viewer.join(7);
  await viewer.http('PATCH', '/peers/41', { json: { status: 'online' } });

  // A reconnect inside the grace period keeps the user online.
  viewer.close();
  await timers.armed();
  const again = await login(env, 'viewer');
  await again.join(41);
  assert.equal(timers.pending(), 0, 'the return cancels the grace timer');
  timers.fireAll();
  assert.equal((await streamer.http('GET', '/peers/41')).data.status, 'online');

  again.close();
  await timers.armed();
  await streamer.join(41);
  timers.fireAll();
  const offline = await streamer.waitFor('getStatusESR', 41, (p) => p.data.status === 'offline');
  assert.equal(offline.payload.data.id, 41);
  assert.equal((await streamer.http('GET', '/peers/41')).data.status, 'offline');
});

test('a viewer who opens a channel is known to the channel before its first dial arrives', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const streamer = await login(env, 'streamer');
  const viewer = await login(env, 'viewer');
  await streamer.join(7);
  // The streamer client joins whoever is announced, as the real client does.
  streamer.socket(7).on('getAddPeerSA', ({ data }) => { streamer.join(data.id).catch(() => {}); });
  await viewer.join(7);
  await streamer.waitFor('getAddPeerSA', 7, (p) => p.data.id === 41);
  await settle(200);
  viewer.emit(7, 'setDialerRSE', { dialer: { emit: 7, receive: 41 } });
  await streamer.waitFor('getDialerRSE', 41);
});

test('signing out takes the rights of the session sockets', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const streamer = await login(env, 'streamer');
  const viewer = await login(env, 'viewer');
  await streamer.join(7);
  await streamer.join(41);
  await viewer.join(7);
  const out = await viewer.http('DELETE', `/auth/${viewer.peer.id}`);
  assert.equal(out.status, 200);
  await streamer.waitFor('getRemovePeerSA', 7, (p) => p.data.id === 41);
  viewer.emit(7, 'setDialerRSE', { dialer: {} });
  await settle(150);
  assert.equal(streamer.received('getDialerRSE').length, 0);
  assert.equal((await viewer.http('GET', '/peers/7')).status, 401);
});

test('likes and dislikes update the addressed peer and reach the room with the new count', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const streamer = await login(env, 'streamer');
  const viewer = await login(env, 'viewer');
  const guest = await login(env, 'guest');
  await streamer.join(7);
  await viewer.join(7);
  await guest.join(42);
  const before = (await viewer.http('GET', '/peers/7')).data;

  const like = await viewer.http('POST', '/room/channel/animation', { json: { res_id: 7, type: 'like', comment: '' } });
  assert.equal(like.status, 201);
  for (const c of [viewer, streamer]) {
    const e = await c.waitFor('getAnimationSR', 7, (p) => p.type === 'like');
    assert.equal(e.payload.value, before.likes + 1);
    assert.equal(e.payload.res_id, 7);
    assert.equal(e.payload.author_id, 41);
  }
  await viewer.http('POST', '/room/channel/animation', { json: { res_id: 7, type: 'like' } });
  await viewer.http('POST', '/room/channel/animation', { json: { res_id: 7, type: 'dislike' } });
  await viewer.waitFor('getAnimationSR', 7, (p) => p.type === 'dislike');
  const likes = viewer.received('getAnimationSR', 7).filter((e) => e.payload.type === 'like').map((e) => e.payload.value);
  assert.deepEqual(likes, [before.likes + 1, before.likes + 2]);
  assert.equal(viewer.received('getAnimationSR', 7).find((e) => e.payload.type === 'dislike').payload.value, before.dislikes + 1);
  const after = (await viewer.http('GET', '/peers/7')).data;
  assert.equal(after.likes, before.likes + 2);
  assert.equal(after.dislikes, before.dislikes + 1);
  await settle(100);
  assert.equal(guest.received('getAnimationSR').length, 0, 'clients outside the room see nothing');

  const picture = png().toString('base64');
  const photo = await viewer.http('POST', '/room/channel/animation', { json: { res_id: 7, type: 'photo', image: picture } });
  assert.equal(photo.status, 201);
  assert.equal((await streamer.waitFor('getAnimationSR', 7, (p) => p.type === 'photo')).payload.value, picture);
});
