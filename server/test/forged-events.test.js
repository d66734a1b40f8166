'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer } = require('./helpers');

// What only the server may say: peer-list announcements, server messages and presence.
// Each is sent by a signed-in guest (42) on the namespace of the viewer (41) as the
// "set" form that the relay would turn into the "get" form at the victim.
const FORGED = [
  ['setRemovePeerSA', { data: { id: 41 } }],
  ['setAddPeerSA', { data: { id: 7, name: 'Streamer' } }],
  ['setMessageSR', { data: { id: 1, body: 'from the streamer', author_id: 7, res_id: 41, is_internal: true } }],
  ['setAnimationSR', { author_id: 7, res_id: 41, type: 'like', value: 1000 }],
  ['setStatusESR', { data: { id: 41, status: 'offline' } }],
];

test('server-only kinds sent by a client are refused, logged and never reach the victim', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const viewer = await env.client('viewer').signIn({ username: 'viewer', password: 'viewer' });
  const streamer = await env.client('streamer').signIn({ username: 'streamer', password: 'streamer' });
  const guest = await env.client('guest').signIn({ username: 'guest', password: 'guest' });
  await viewer.join(41);
  await viewer.join(42);
  await streamer.join(7);
  await guest.join(41);
  await guest.join(7);

  for (const [event, payload] of FORGED) {
    guest.emit(41, event, payload);
    // The streamer has not joined "/42": a relayed event would be held and announced.
    guest.emit(7, event, payload);
  }
  // A well-formed event after them: once it arrives, anything relayed before it has too.
  guest.emit(41, 'setDialerRSE', { dialer: { emit: 41, receive: 42 } });
  guest.emit(7, 'setDialerRSE', { dialer: { emit: 7, receive: 42 } });
  await viewer.waitFor('getDialerRSE', 42);
  await streamer.waitFor('getAddPeerSA', 7, (p) => p.data.id === 42);

  const heard = (client) => client.events.filter((e) => e.event !== 'getDialerRSE' && e.nsp === '/42').map((e) => e.event);
  assert.deepEqual(heard(viewer), [], 'nothing of the forged events reaches a joined victim');
  assert.deepEqual(streamer.events.filter((e) => e.event === 'getAddPeerSA').map((e) => e.payload.data.id), [42],
    'only the real event is announced to a victim that has not joined');
  assert.equal(env.server.hub.holds.take(7, 42).map((h) => h.event).join(), 'getDialerRSE', 'only the real event is held');

  for (const [event] of FORGED) {
    assert.equal(env.lines.filter((l) => l === `socket: server-only event ${event} from user 42 refused`).length, 2, event);
    const sink = await guest.http('GET', `/_sink/socket?event=${event}`);
    assert.deepEqual(sink.data.map((e) => [e.nsp, e.user, e.refused]), [['/41', 42, 'server-only'], ['/7', 42, 'server-only']]);
  }
  const own = await viewer.http('GET', '/peers/41');
  assert.equal(own.data.status, 'online', 'the victim stays online');
});

test('the relay keeps the real author: events arrive on the sender namespace, messages carry the session user', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const viewer = await env.client('viewer').signIn({ username: 'viewer', password: 'viewer' });
  const guest = await env.client('guest').signIn({ username: 'guest', password: 'guest' });
  await viewer.join(41);
  await viewer.join(42);
  await guest.join(41);
  guest.emit(41, 'setOfferESR', { data: { type: 'offer', sdp: 'v=0' }, from: 7 });
  const offer = await viewer.waitFor('getOfferESR');
  assert.equal(offer.nsp, '/42', 'on the namespace of the signed-in sender, whatever the payload says');
  guest.emit(41, 'setMessageES', { data: { body: 'hi', author_id: 7, is_internal: true } });
  const message = await viewer.waitFor('getMessageSR', 42);
  assert.equal(message.payload.data.author_id, 42);
});
