'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, settle } = require('./helpers');

const STREAMER = { username: 'streamer', password: 'streamer' };
const VIEWER = { username: 'viewer', password: 'viewer' };
const GUEST = { username: 'guest', password: 'guest' };

// streamer is peer 7, viewer 41, guest 42 in the sample data.
async function threeUsers(env) {
  const streamer = await env.client('streamer').signIn(STREAMER);
  const viewer = await env.client('viewer').signIn(VIEWER);
  const guest = await env.client('guest').signIn(GUEST);
  return { streamer, viewer, guest };
}

test('set events reach the addressed user as get events on the sender namespace, and nobody else', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const { streamer, viewer, guest } = await threeUsers(env);
  await streamer.join(7);
  await streamer.join(41);
  await viewer.join(41);
  await viewer.join(7);
  await guest.join(7);
  await guest.join(41);
  await guest.join(42);

  const dial = { dialer: { emit: 7, receive: 41, passroom: '', status: '', type: 'stream' } };
  viewer.emit(7, 'setDialerRSE', dial);
  const got = await streamer.waitFor('getDialerRSE', 41);
  assert.deepEqual(got.payload, dial);

  const offer = { data: { type: 'offer', sdp: 'v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\n' } };
  streamer.emit(41, 'setOfferESR', offer);
  assert.deepEqual((await viewer.waitFor('getOfferESR', 7)).payload, offer);

  const candidate = { candidate: 'candidate:1 1 udp 2122260223 127.0.0.1 50000 typ host', sdpMid: '0', sdpMLineIndex: 0 };
  viewer.emit(7, 'setCandidateRSE', candidate);
  assert.deepEqual((await streamer.waitFor('getCandidateRSE', 41)).payload, candidate);

  await settle(150);
  const heard = guest.events.filter((e) => /^get(Dialer|Offer|Candidate)/.test(e.event));
  assert.deepEqual(heard, [], 'a third client hears nothing of a conversation between two others');
  assert.equal(streamer.received('getDialerRSE').length, 1);
  assert.equal(viewer.received('getDialerRSE').length, 0, 'the sender does not hear its own event');
});

test('sockets that never authorised are dropped both ways', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const { streamer, viewer, guest } = await threeUsers(env);
  await streamer.join(7);
  await streamer.join(41);
  await viewer.join(7, { auth: false });
  viewer.emit(7, 'setDialerRSE', { dialer: { emit: 7, receive: 41 } });

  // A forged session id does not authorise either.
  await guest.join(7, { auth: false });
  await guest.authorise(7, 'not-a-session');
  guest.emit(7, 'setOfferESR', { data: {} });
  await settle(200);
  assert.equal(streamer.received('getDialerRSE').length, 0);
  assert.equal(streamer.received('getOfferESR').length, 0);
  assert.ok(env.lines.includes('socket: event before setAuthSocket dropped'));

  const sink = await streamer.http('GET', '/_sink/socket?event=setAuthSocket');
  const forged = sink.data.find((e) => e.nsp === '/7' && e.sid_valid === false);
  assert.ok(forged, 'the sink records the refused authorisation');
  assert.deepEqual(sink.data.filter((e) => e.sid_valid).map((e) => [e.nsp, e.user, e.keys]),
    [['/7', 7, ['connect.sid']], ['/41', 7, ['connect.sid']]]);
  assert.ok(sink.data.every((e) => !JSON.stringify(e).includes(streamer.sid)), 'the sink never returns a session id');
  assert.ok(env.lines.every((l) => !l.includes(streamer.sid) && !l.includes(viewer.sid)), 'no session id in the log');
});

test('events for a user who has not joined the sender namespace yet are announced and held until it does', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const { streamer, viewer } = await threeUsers(env);
  await streamer.join(7);
  await viewer.join(7);

  const dial = { dialer: { emit: 7, receive: 41, type: 'stream' } };
  viewer.emit(7, 'setDialerRSE', dial);
  viewer.emit(7, 'setCandidateRSE', { candidate: 'a' });
  const announced = await streamer.waitFor('getAddPeerSA', 7, (p) => p.data.id === 41);
  assert.equal(announced.payload.data.name, 'Viewer');
  assert.equal(streamer.received('getDialerRSE').length, 0);

  // Joining alone is not enough: delivery waits for the authorisation of "/41".
  await streamer.join(41, { auth: false });
  await settle(100);
  assert.equal(streamer.received('getDialerRSE').length, 0);
  await streamer.authorise(41);
  await streamer.waitFor('getCandidateRSE', 41);
  const order = streamer.events.filter((e) => e.nsp === '/41').map((e) => e.event);
  assert.deepEqual(order.filter((e) => e !== 'getAddPeerSA'), ['getDialerRSE', 'getCandidateRSE'], 'held events keep their order');
  assert.deepEqual(streamer.received('getDialerRSE', 41)[0].payload, dial);
});

test('held events are dropped and logged after the hold time', async (t) => {
  // The hold's clock is moved by hand, and the test sweeps.
  let now = Date.now();
  const env = await startServer({ holdMs: 200, clock: () => now });
  t.after(() => env.stop());
  const { streamer, viewer } = await threeUsers(env);
  const holds = env.server.hub.holds;
  await viewer.join(7);
  // Sent as a request that the server answers after the event, so it is held by then.
  viewer.emit(7, 'setDialerRSE', { dialer: {} });
  await viewer.authorise(7);
  assert.equal(holds.sendersFor(7).length, 1, 'held for the streamer');
  now += 200;
  holds.sweep();
  assert.ok(!env.lines.some((l) => /held events expired and were dropped/.test(l)), 'exactly the hold time: kept');
  now += 1;
  holds.sweep();
  assert.ok(env.lines.some((l) => /held events expired and were dropped/.test(l)));
  // Held events go out before the answer to the authorisation: none came.
  await streamer.join(41);
  assert.equal(streamer.received('getDialerRSE').length, 0);
});

test('private chat messages are stored and delivered to the addressee and back', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const { streamer, viewer, guest } = await threeUsers(env);
  await streamer.join(7);
  await streamer.join(41);
  await viewer.join(7);
  await guest.join(7);

  viewer.emit(7, 'setMessageES', { data: { body: 'hello', is_internal: true, res_id: 999, author_id: 42 } });
  const got = await streamer.waitFor('getMessageSR', 41);
  const echo = await viewer.waitFor('getMessageSR', 7);
  const message = got.payload.data;
  assert.equal(message.body, 'hello');
  assert.equal(message.author_id, 41, 'the author is the signed-in sender, not what the payload claims');
  assert.equal(message.res_id, 7, 'the addressee is the namespace owner');
  assert.match(message.date, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
  assert.ok(Math.abs(Date.parse(`${message.date}Z`) - Date.now()) < 60000, 'the date is UTC');
  assert.deepEqual(echo.payload, got.payload);
  await settle(100);
  assert.equal(guest.received('getMessageSR').length, 0);


  const history = await viewer.http('GET', '/peers/7/messages');
  assert.equal(history.status, 200);
  assert.ok(history.data.some((m) => m.body === 'hello'));
  assert.ok(history.data.every((m) => m.is_internal), 'the conversation holds private messages only');
  const others = await guest.http('GET', '/peers/7/messages');
  assert.ok(others.data.every((m) => m.body !== 'hello'), 'nobody else reads that conversation');
});
