'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer } = require('./helpers');

const CHANNEL = 7;

async function guests(env, n) {
  const out = [];
  for (let i = 0; i < n; i += 1) {
    const c = await env.client(`guest${i}`).signIn({ anonymous: true });
    await c.join(CHANNEL);
    out.push(c);
  }
  return out;
}

// What `client` last heard about each member: 'add' or 'remove'.
function lastWord(client) {
  const word = new Map();
  for (const e of client.events) {
    if (e.nsp !== `/${CHANNEL}`) continue;
    if (e.event === 'getAddPeerSA') word.set(e.payload.data.id, 'add');
    if (e.event === 'getRemovePeerSA') word.set(e.payload.data.id, 'remove');
  }
  return word;
}

test('a newcomer learns a room in slices: every member once, and none that left meanwhile', async (t) => {
  const env = await startServer({ introSlice: 2 });
  t.after(() => env.stop());
  const members = await guests(env, 14);
  const newcomer = await env.client('newcomer').signIn({ anonymous: true });
  const leavers = members.slice(3, 9);
  const stayers = members.filter((m) => !leavers.includes(m));
  await newcomer.join(CHANNEL);
  // They leave while the newcomer is still being told of the room.
  for (const l of leavers) l.leave(CHANNEL);
  const witness = stayers[0];
  for (const l of leavers) await witness.waitFor('getRemovePeerSA', CHANNEL, (p) => p.data.id === l.peer.id);
  for (const s of stayers) await newcomer.waitFor('getAddPeerSA', CHANNEL, (p) => p.data.id === s.peer.id);
  // A round trip on the newcomer's connection: what the server wrote to it before (the
  // departures) has arrived once the answer is back.
  await newcomer.authorise(CHANNEL);
  // The last word on every leaver is its departure, or nothing at all.
  const word = lastWord(newcomer);
  for (const l of leavers) assert.notEqual(word.get(l.peer.id), 'add', `leaver ${l.peer.id} still announced`);
  const added = newcomer.received('getAddPeerSA', CHANNEL).map((e) => e.payload.data.id);
  assert.equal(added.length, new Set(added).size, 'nobody announced twice');
  for (const s of stayers) assert.equal(word.get(s.peer.id), 'add');
  // Every member learnt the newcomer, by one announcement each.
  for (const s of stayers) {
    await s.waitFor('getAddPeerSA', CHANNEL, (p) => p.data.id === newcomer.peer.id);
    assert.equal(s.received('getAddPeerSA', CHANNEL).filter((e) => e.payload.data.id === newcomer.peer.id).length, 1);
  }
});

test('announcements carry the member as it is now: renamed, gone live, signed out', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const streamer = await env.client('streamer').signIn({ username: 'streamer', password: 'streamer' });
  await streamer.join(CHANNEL);
  const viewer = await env.client('viewer').signIn({ username: 'viewer', password: 'viewer' });
  await viewer.join(CHANNEL);
  assert.equal((await viewer.http('PATCH', '/peers/41', { json: { name: 'Renamed Viewer', status: 'stream' } })).status, 200);
  const late = await env.client('late').signIn({ anonymous: true });
  await late.join(CHANNEL);
  const told = await late.waitFor('getAddPeerSA', CHANNEL, (p) => p.data.id === 41);
  assert.equal(told.payload.data.name, 'Renamed Viewer');
  assert.equal(told.payload.data.status, 'stream');
  assert.ok(!('email' in told.payload.data), 'public fields only');
  // Signing out takes the viewer out of the room for everybody in it.
  assert.equal((await viewer.http('DELETE', '/auth/41')).status, 200);
  await late.waitFor('getRemovePeerSA', CHANNEL, (p) => p.data.id === 41);
  await streamer.waitFor('getRemovePeerSA', CHANNEL, (p) => p.data.id === 41);
  assert.equal((await late.http('GET', '/peers/7')).data.npeers, 1, 'only the newcomer is left besides the owner');
});

test('room-wide events go out in slices, each member getting each once and in order', async (t) => {
  const env = await startServer({ fanoutSlice: 2 });
  t.after(() => env.stop());
  const members = await guests(env, 9);
  for (const m of members) await m.join(m.peer.id);
  const author = members[0];
  // A public message, then somebody who joins and leaves at once, then a second message.
  author.emit(author.peer.id, 'setMessageES', { data: { body: 'first', is_internal: false } });
  const passer = await env.client('passer').signIn({ anonymous: true });
  await passer.join(CHANNEL);
  passer.leave(CHANNEL);
  author.emit(author.peer.id, 'setMessageES', { data: { body: 'second', is_internal: false } });
  for (const m of members) {
    await m.waitFor('getMessageSR', m.peer.id, (p) => p.data.body === 'second');
    const bodies = m.received('getMessageSR', m.peer.id).map((e) => e.payload.data.body);
    assert.deepEqual(bodies, ['first', 'second'], `member ${m.peer.id}`);
    if (m === author) continue;
    await m.waitFor('getRemovePeerSA', CHANNEL, (p) => p.data.id === passer.peer.id);
    const about = m.events.filter((e) => e.nsp === `/${CHANNEL}` && e.payload && e.payload.data
      && (e.payload.data.id === passer.peer.id || e.payload.data === passer.peer.id)).map((e) => e.event);
    assert.deepEqual(about, ['getAddPeerSA', 'getRemovePeerSA'], `member ${m.peer.id}`);
  }
});
