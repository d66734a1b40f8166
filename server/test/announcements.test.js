'use strict';
// A room's joins and departures wait for the end of the announcement window (timers the
// test fires itself) or for the next public message, and then reach each member together:
// every newcomer exactly once and in order, with nothing overtaking anything.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Manager } = require('socket.io-client');
const { startServer, manualTimers } = require('./helpers');

const CHANNEL = 7;

async function room() {
  const timers = manualTimers();
  const env = await startServer({ announceWindowMs: 250, announceTimers: timers });
  return { env, timers };
}

// Guests in the channel's room, each on its own namespace too (where public messages
// arrive); the window is flushed after each, so the room starts out told of itself.
async function guests(env, timers, names) {
  const out = [];
  for (const name of names) {
    const c = await env.client(name).signIn({ anonymous: true });
    await c.join(CHANNEL);
    await c.join(c.peer.id);
    timers.fireAll();
    out.push(c);
  }
  for (const c of out) for (const o of out) if (o !== c) await c.waitFor('getAddPeerSA', CHANNEL, (p) => p.data.id === o.peer.id);
  return out;
}

// What `client` heard on the channel's namespace about `ids`, in order: [event, id].
function heard(client, ids) {
  return client.events
    .filter((e) => e.nsp === `/${CHANNEL}` && e.payload && e.payload.data && ids.includes(e.payload.data.id))
    .map((e) => [e.event, e.payload.data.id]);
}

// A round trip on the client's connection: whatever the server wrote to it before has
// arrived once the answer is back, and whatever it sent before has been handled.
const roundTrip = (client) => client.authorise(client.peer.id);

test('newcomers inside one window reach every member once, in order, after the window', async (t) => {
  const { env, timers } = await room();
  t.after(() => env.stop());
  const members = await guests(env, timers, ['m1', 'm2', 'm3']);
  const newcomers = [];
  for (const name of ['n1', 'n2', 'n3', 'n4']) {
    const c = await env.client(name).signIn({ anonymous: true });
    await c.join(CHANNEL);
    newcomers.push(c);
  }
  const ids = newcomers.map((n) => n.peer.id);
  for (const m of members) {
    await roundTrip(m);
    assert.deepEqual(heard(m, ids), [], `member ${m.peer.id} was told before the window ended`);
  }
  timers.fireAll();
  for (const m of members) {
    await m.waitFor('getAddPeerSA', CHANNEL, (p) => p.data.id === ids[ids.length - 1]);
    await roundTrip(m);
    assert.deepEqual(heard(m, ids), ids.map((id) => ['getAddPeerSA', id]), `member ${m.peer.id}`);
  }
  // Each newcomer knows everybody else once: the earlier ones from its own welcome, the
  // later ones from their announcements.
  const everybody = [...members, ...newcomers].map((c) => c.peer.id);
  for (const n of newcomers) {
    const others = everybody.filter((id) => id !== n.peer.id);
    for (const id of others) await n.waitFor('getAddPeerSA', CHANNEL, (p) => p.data.id === id);
    await n.authorise(CHANNEL);
    const added = n.received('getAddPeerSA', CHANNEL).map((e) => e.payload.data.id);
    assert.deepEqual([...added].sort(), [...others].sort(), `newcomer ${n.peer.id}`);
  }
});

test('a newcomer that leaves inside the window is announced and then removed, in that order', async (t) => {
  const { env, timers } = await room();
  t.after(() => env.stop());
  const members = await guests(env, timers, ['m1', 'm2']);
  const passer = await env.client('passer').signIn({ anonymous: true });
  await passer.join(CHANNEL);
  await passer.join(passer.peer.id);
  passer.leave(CHANNEL);
  await roundTrip(passer);
  timers.fireAll();
  for (const m of members) {
    await m.waitFor('getRemovePeerSA', CHANNEL, (p) => p.data.id === passer.peer.id);
    assert.deepEqual(heard(m, [passer.peer.id]), [['getAddPeerSA', passer.peer.id], ['getRemovePeerSA', passer.peer.id]],
      `member ${m.peer.id}`);
  }
});

test('a public message takes the waiting joins and departures along, ahead of itself', async (t) => {
  const { env, timers } = await room();
  t.after(() => env.stop());
  const [author, ...members] = await guests(env, timers, ['author', 'm1', 'm2', 'leaver']);
  const leaver = members.pop();
  const before = new Map([author, ...members].map((m) => [m, m.events.length]));
  const newcomer = await env.client('newcomer').signIn({ anonymous: true });
  await newcomer.join(CHANNEL);
  await newcomer.join(newcomer.peer.id);
  leaver.leave(CHANNEL);
  await roundTrip(leaver);
  // The newcomer speaks first, then a member who was there: no window has ended.
  newcomer.emit(newcomer.peer.id, 'setMessageES', { data: { body: 'hello from the newcomer', is_internal: false } });
  await newcomer.waitFor('getMessageSR', newcomer.peer.id, (p) => p.data.body === 'hello from the newcomer');
  author.emit(author.peer.id, 'setMessageES', { data: { body: 'and from the author', is_internal: false } });
  const about = [newcomer.peer.id, leaver.peer.id];
  for (const m of [author, ...members]) {
    await m.waitFor('getMessageSR', m.peer.id, (p) => p.data.body === 'and from the author');
    const order = m.events.slice(before.get(m)).filter((e) => (e.event === 'getMessageSR' && e.nsp === `/${m.peer.id}`)
      || (e.nsp === `/${CHANNEL}` && e.payload && e.payload.data && about.includes(e.payload.data.id)))
      .map((e) => (e.event === 'getMessageSR' ? e.payload.data.body : `${e.event} ${e.payload.data.id}`));
    assert.deepEqual(order, [`getAddPeerSA ${newcomer.peer.id}`, `getRemovePeerSA ${leaver.peer.id}`,
      'hello from the newcomer', 'and from the author'], `member ${m.peer.id}`);
  }
  assert.equal(timers.pending(), 0, 'the window was closed by the message, not by its timer');
});

test('a member on long polling gets the same events one by one', async (t) => {
  const { env, timers } = await room();
  t.after(() => env.stop());
  const [member] = await guests(env, timers, ['member']);
  const poller = await env.client('poller').signIn({ anonymous: true });
  poller.manager = new Manager(env.url, { transports: ['polling'], reconnection: false });
  await poller.join(CHANNEL);
  await poller.join(poller.peer.id);
  timers.fireAll();
  await poller.waitFor('getAddPeerSA', CHANNEL, (p) => p.data.id === member.peer.id);
  const newcomers = [];
  for (const name of ['n1', 'n2', 'n3']) {
    const c = await env.client(name).signIn({ anonymous: true });
    await c.join(CHANNEL);
    newcomers.push(c);
  }
  timers.fireAll();
  const ids = newcomers.map((n) => n.peer.id);
  await poller.waitFor('getAddPeerSA', CHANNEL, (p) => p.data.id === ids[2]);
  member.emit(member.peer.id, 'setMessageES', { data: { body: 'to the pollers too', is_internal: false } });
  await poller.waitFor('getMessageSR', poller.peer.id, (p) => p.data.body === 'to the pollers too');
  assert.deepEqual(heard(poller, ids), ids.map((id) => ['getAddPeerSA', id]));
});
