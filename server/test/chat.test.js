'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, settle } = require('./helpers');

const STREAMER = { username: 'streamer', password: 'streamer' };
const VIEWER = { username: 'viewer', password: 'viewer' };
const GUEST = { username: 'guest', password: 'guest' };

// A room of channel 7 as the desktop clients hold it: every user on its own namespace,
// on the channel's and on each other's.
async function room(env, { guestInRoom = true } = {}) {
  const streamer = await env.client('streamer').signIn(STREAMER);
  const viewer = await env.client('viewer').signIn(VIEWER);
  const guest = await env.client('guest').signIn(GUEST);
  await streamer.join(7);
  await viewer.join(41);
  await viewer.join(7);
  await streamer.join(41);
  await guest.join(42);
  if (guestInRoom) {
    await guest.join(7);
    await guest.join(41);
    await viewer.join(42);
    await streamer.join(42);
  }
  return { streamer, viewer, guest };
}

const byBody = (body) => (p) => p && p.data && p.data.body === body;

test('a public message reaches everybody in the room on their own namespace; the author gets the echo', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const { streamer, viewer, guest } = await room(env);
  const outsider = await env.client('outsider').signIn({ anonymous: true });
  await outsider.join(outsider.peer.id);

  viewer.emit(41, 'setMessageES', { data: { body: 'everyone', is_internal: false, res_id: 41, author_id: 41, subject: 'Viewer' } });
  const echo = await viewer.waitFor('getMessageSR', 41, byBody('everyone'));
  const atStreamer = await streamer.waitFor('getMessageSR', 7, byBody('everyone'));
  const atGuest = await guest.waitFor('getMessageSR', 42, byBody('everyone'));
  for (const e of [echo, atStreamer, atGuest]) {
    assert.equal(e.payload.data.id, echo.payload.data.id, 'one stored record, one id');
    assert.equal(e.payload.data.author_id, 41);
    assert.equal(e.payload.data.is_internal, false);
    assert.equal(e.payload.data.status, 1, 'delivered to the others');
    assert.match(e.payload.data.date, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
  }
  await settle(100);
  for (const c of [streamer, viewer, guest]) {
    assert.equal(c.received('getMessageSR').filter((e) => byBody('everyone')(e.payload)).length, 1, `${c.user} gets it once`);
  }
  assert.equal(outsider.received('getMessageSR').length, 0, 'nobody outside the room');

  // Only on the author's own namespace.
  viewer.emit(7, 'setMessageES', { data: { body: 'elsewhere', is_internal: false } });
  await settle(100);
  assert.equal(streamer.received('getMessageSR').filter((e) => byBody('elsewhere')(e.payload)).length, 0);
  assert.ok(env.lines.some((l) => /setMessageES dropped: public messages go on the author's own namespace/.test(l)));
});

test('a public message alone in the room stays sent until somebody else is there', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const guest = await env.client('guest').signIn(GUEST);
  await guest.join(42);
  guest.emit(42, 'setMessageES', { data: { body: 'anyone?', is_internal: false } });
  const echo = await guest.waitFor('getMessageSR', 42, byBody('anyone?'));
  assert.equal(echo.payload.data.status, 0);
});

test('status lifecycle of a private message: sent, received, viewed, each change with the same id', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const { streamer, viewer, guest } = await room(env);

  viewer.emit(7, 'setMessageES', { data: { body: 'psst', is_internal: true, res_id: 7 } });
  const echo = await viewer.waitFor('getMessageSR', 7, byBody('psst'));
  const got = await streamer.waitFor('getMessageSR', 41, byBody('psst'));
  const id = echo.payload.data.id;
  assert.equal(got.payload.data.id, id);
  assert.equal(got.payload.data.status, 1, 'received by the addressee');
  assert.equal(echo.payload.data.status, 1, 'the author learns it was received');

  // Somebody else than the addressee cannot mark it viewed, nor can the author.
  guest.emit(41, 'setMessageES', { data: { ...got.payload.data } });
  viewer.emit(7, 'setMessageES', { data: { ...echo.payload.data } });
  await settle(100);
  assert.equal(viewer.received('getMessageSR').filter((e) => e.payload.data.id === id).length, 1);

  // The addressee sends the record back on the author's namespace: viewed.
  streamer.emit(41, 'setMessageES', { data: { ...got.payload.data, body: 'rewritten' } });
  const viewed = await viewer.waitFor('getMessageSR', 7, (p) => p.data.id === id && p.data.status === 2);
  assert.equal(viewed.payload.data.body, 'psst', 'an acknowledgement changes nothing but the status');
  await streamer.waitFor('getMessageSR', 41, (p) => p.data.id === id && p.data.status === 2);

  // Sent back again: nothing new is stored, nothing more is said.
  streamer.emit(41, 'setMessageES', { data: { ...got.payload.data } });
  await settle(100);
  assert.equal(viewer.received('getMessageSR').filter((e) => e.payload.data.id === id).length, 2);
  const history = await viewer.http('GET', '/peers/7/messages');
  const copies = history.data.filter((m) => m.id === id);
  assert.equal(copies.length, 1);
  assert.equal(copies[0].status, 2);
  assert.equal(history.data.filter((m) => m.body === 'rewritten').length, 0);

  // An id the server never gave is dropped.
  streamer.emit(41, 'setMessageES', { data: { id: 987654, body: 'forged', status: 2 } });
  streamer.emit(41, 'setMessageES', { data: { id: 'x', body: 'forged' } });
  await settle(100);
  assert.equal(viewer.received('getMessageSR').filter((e) => e.payload.data.body === 'forged').length, 0);
  assert.ok(env.lines.some((l) => /setMessageES dropped: unknown message id/.test(l)));
});

test('a private message for somebody not in the namespace yet is received when it joins', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const viewer = await env.client('viewer').signIn(VIEWER);
  const guest = await env.client('guest').signIn(GUEST);
  await viewer.join(41);
  await viewer.join(42);
  await guest.join(42);
  viewer.emit(42, 'setMessageES', { data: { body: 'later', is_internal: true } });
  const echo = await viewer.waitFor('getMessageSR', 42, byBody('later'));
  assert.equal(echo.payload.data.status, 0, 'stored, not delivered yet');
  await guest.waitFor('getAddPeerSA', 42, (p) => p.data.id === 41);
  await guest.join(41);
  const got = await guest.waitFor('getMessageSR', 41, byBody('later'));
  assert.equal(got.payload.data.id, echo.payload.data.id);
  await viewer.waitFor('getMessageSR', 42, (p) => p.data.id === echo.payload.data.id && p.data.status === 1);
});

test('status lifecycle of a public message: viewed when somebody else in the room sends it back', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const { streamer, viewer, guest } = await room(env, { guestInRoom: false });

  streamer.emit(7, 'setMessageES', { data: { body: 'hello room', is_internal: false } });
  const got = await viewer.waitFor('getMessageSR', 41, byBody('hello room'));
  const id = got.payload.data.id;
  // The author itself, and somebody outside the room, do not count.
  streamer.emit(7, 'setMessageES', { data: { ...got.payload.data } });
  guest.emit(42, 'setMessageES', { data: { ...got.payload.data } });
  await settle(100);
  assert.equal(streamer.received('getMessageSR').filter((e) => e.payload.data.id === id).length, 1);

  viewer.emit(41, 'setMessageES', { data: { ...got.payload.data } });
  const viewed = await streamer.waitFor('getMessageSR', 7, (p) => p.data.id === id && p.data.status === 2);
  assert.equal(viewed.payload.data.body, 'hello room');
  await viewer.waitFor('getMessageSR', 41, (p) => p.data.id === id && p.data.status === 2);
});

test('private history: the newest messages of the conversation, oldest first, as many as the setting allows', async (t) => {
  const env = await startServer({ maxChatMessages: 3 });
  t.after(() => env.stop());
  const { streamer, viewer } = await room(env, { guestInRoom: false });
  for (const body of ['one', 'two', 'three', 'four'])
    viewer.emit(7, 'setMessageES', { data: { body, is_internal: true } });
  await streamer.waitFor('getMessageSR', 41, byBody('four'));
  viewer.emit(41, 'setMessageES', { data: { body: 'public', is_internal: false } });
  await streamer.waitFor('getMessageSR', 7, byBody('public'));
  const history = await streamer.http('GET', '/peers/41/messages');
  assert.equal(history.status, 200);
  assert.deepEqual(history.data.map((m) => m.body), ['two', 'three', 'four']);
  assert.ok(history.data.every((m) => m.status === 1 && m.author_id === 41 && m.res_id === 7));
});

test('message bodies: long ones up to the setting pass whole, longer ones are refused', async (t) => {
  const env = await startServer({ maxMessageBody: 100000 });
  t.after(() => env.stop());
  const { streamer, viewer } = await room(env, { guestInRoom: false });
  const long = '\u05e9\u05dc\u05d5\u05dd 😀 '.repeat(12500);
  assert.equal(long.length, 100000);
  viewer.emit(7, 'setMessageES', { data: { body: long, is_internal: true } });
  const got = await streamer.waitFor('getMessageSR', 41, byBody(long), 4000);
  assert.equal(got.payload.data.body.length, 100000);
  viewer.emit(7, 'setMessageES', { data: { body: `${long}x`, is_internal: true } });
  await settle(150);
  assert.ok(env.lines.some((l) => /setMessageES dropped: body must be text of at most 100000 characters/.test(l)));
});

test('messages sent back to back on one socket are stored and echoed in the order they were sent', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const { viewer, streamer } = await room(env);
  const bodies = Array.from({ length: 30 }, (_, i) => `in order ${i}`);
  for (const body of bodies) viewer.emit(41, 'setMessageES', { data: { body, is_internal: false } });
  await viewer.waitFor('getMessageSR', 41, byBody(bodies[bodies.length - 1]), 5000);
  await streamer.waitFor('getMessageSR', 7, byBody(bodies[bodies.length - 1]), 5000);
  const mine = (client, nsp) => client.received('getMessageSR', nsp).map((e) => e.payload.data).filter((m) => m.body.startsWith('in order'));
  for (const [client, nsp] of [[viewer, 41], [streamer, 7]]) {
    const got = mine(client, nsp);
    assert.deepEqual(got.map((m) => m.body), bodies, `${client.user} sees them in order`);
    assert.deepEqual(got.map((m) => m.id), [...got.map((m) => m.id)].sort((a, b) => a - b), 'stored in order');
  }
});

test('a connection that sends faster than the store answers: its WebSocket is read no further until the store catches up, losing nothing; long-polling has the excess dropped, each with a line', async (t) => {
  for (const [transport, kept] of [['websocket', 10], ['polling', 3]]) {
    const env = await startServer({ socketBacklog: 3 });
    t.after(() => env.stop());
    const viewer = await env.client('viewer', { transports: [transport] }).signIn(VIEWER);
    await viewer.join(41);
    // The store stops answering until the test lets it go on.
    const { db } = env.server;
    const get = db.get.bind(db);
    let release;
    const gate = new Promise((resolve) => { release = resolve; });
    db.get = async (...args) => { await gate; return get(...args); };
    for (let i = 0; i < 10; i += 1) viewer.emit(41, 'setMessageES', { data: { body: `burst ${i}`, is_internal: false } });
    const paused = () => env.lines.filter((l) => l === 'socket: a connection with 3 events waiting for the store is read no further until half of them are done').length;
    const dropped = () => env.lines.filter((l) => l === 'socket: setMessageES dropped, 3 events of this connection wait for the store').length;
    while (paused() + dropped() < (transport === 'websocket' ? 1 : 7)) await settle(10);
    db.get = get;
    release();
    await viewer.waitFor('getMessageSR', 41, byBody(`burst ${kept - 1}`));
    viewer.emit(41, 'setMessageES', { data: { body: 'after the burst', is_internal: false } });
    await viewer.waitFor('getMessageSR', 41, byBody('after the burst'));
    const bodies = viewer.received('getMessageSR', 41).map((e) => e.payload.data.body).filter((b) => b.startsWith('burst') || b.startsWith('after'));
    assert.deepEqual(bodies, [...Array.from({ length: kept }, (_, i) => `burst ${i}`), 'after the burst'], transport);
    assert.deepEqual([paused(), dropped()], transport === 'websocket' ? [1, 0] : [0, 7], transport);
  }
});
