'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, request, settle } = require('./helpers');
const { loadConfig } = require('../config');

const STREAMER = { username: 'streamer', password: 'streamer' };
const VIEWER = { username: 'viewer', password: 'viewer' };
const KB100 = 'x'.repeat(100 * 1024);

test('read-back stores keep nothing when off and stay within their bytes when on', async (t) => {
  const off = await startServer({ sinks: false });
  t.after(() => off.stop());
  assert.equal(off.server.hub.sink, null, 'no socket store without the read-back');
  const viewer = await off.client('viewer').signIn(VIEWER);
  await viewer.join(41);
  viewer.emit(41, 'setHangupRSE', { data: KB100 });
  await fetch(`${off.url}/mp/collect`, { method: 'POST', body: KB100 });
  assert.equal((await fetch(`${off.url}/_sink/mp`)).status, 404);

  const on = await startServer({ sinkBytes: 512 * 1024 });
  t.after(() => on.stop());
  const streamer = await on.client('streamer').signIn(STREAMER);
  await streamer.join(7);
  const anonymous = on.client('nobody');
  await anonymous.join(7, { auth: false });
  for (let i = 0; i < 5; ++i) anonymous.emit(7, 'setOfferESR', { data: KB100, n: i });
  for (let i = 0; i < 20; ++i) streamer.emit(7, 'setCandidateESR', { candidate: KB100, n: i });
  for (let i = 0; i < 20; ++i) await fetch(`${on.url}/mp/collect`, { method: 'POST', body: `${i}:${KB100}` });
  await settle(200);
  const sink = on.server.hub.sink;
  assert.ok(sink.bytes <= 512 * 1024, `socket store holds ${sink.bytes} bytes`);
  assert.deepEqual(sink.list('setOfferESR'), [], 'events before setAuthSocket are never stored');
  const kept = sink.list('setCandidateESR').map((e) => e.payload.n);
  assert.ok(kept.length >= 3 && kept.at(-1) === 19, `the newest events are kept: ${kept}`);
  const mp = (await (await fetch(`${on.url}/_sink/mp`)).json()).map((e) => e.body.split(':')[0]);
  assert.ok(mp.length >= 3 && mp.length < 20 && mp.at(-1) === '19', `the newest requests are kept: ${mp}`);

  streamer.emit(7, 'setCandidateESR', { candidate: 'y'.repeat(600 * 1024) });
  await settle(200);
  const big = sink.list('setCandidateESR').at(-1);
  assert.equal(big.payload, null, 'an event larger than the whole store keeps only its metadata');
  assert.ok(big.dropped_bytes > 600 * 1024);
});

test('held events are bounded by bytes per pair and in all', async (t) => {
  const env = await startServer({ holdPairBytes: 350 * 1024, holdBytes: 450 * 1024 });
  t.after(() => env.stop());
  const streamer = await env.client('streamer').signIn(STREAMER);
  const viewer = await env.client('viewer').signIn(VIEWER);
  const guest = await env.client('guest').signIn({ username: 'guest', password: 'guest' });
  await streamer.join(7);
  await viewer.join(7);
  await guest.join(7);
  for (let i = 0; i < 5; ++i) viewer.emit(7, 'setCandidateRSE', { candidate: KB100, n: i });
  await streamer.waitFor('getAddPeerSA', 7, (p) => p.data.id === 41);
  for (let i = 0; i < 3; ++i) guest.emit(7, 'setCandidateRSE', { candidate: KB100, n: i });
  await streamer.waitFor('getAddPeerSA', 7, (p) => p.data.id === 42);
  await settle(100);
  assert.ok(env.lines.includes('socket: held events over their byte bound, event dropped'));

  await streamer.join(41);
  await streamer.join(42);
  await streamer.waitFor('getCandidateRSE', 42);
  await settle(100);
  const from = (nsp) => streamer.received('getCandidateRSE', nsp).map((e) => e.payload.n);
  assert.deepEqual(from(41), [0, 1, 2], 'a pair keeps what fits its bound, in order');
  assert.deepEqual(from(42), [0], 'and all pairs together what fits the total');
  assert.equal(env.server.hub.holds.bytes, 0, 'delivered events leave the store');
});

test('the sample web sign-in is loopback-only unless turned on, and says so at start-up', async (t) => {
  const saved = { ...process.env };
  t.after(() => { process.env = saved; });
  const cases = [
    [{ HOST: '127.0.0.1' }, true],
    [{ HOST: '0.0.0.0' }, false],
    [{ HOST: '0.0.0.0', WEB_SIGNIN: '1' }, true],
    [{ HOST: '127.0.0.1', WEB_SIGNIN: '0' }, false],
  ];
  for (const [env, on] of cases) {
    process.env = { ...saved, WEB_SIGNIN: '', ...env };
    assert.equal(loadConfig().webSignIn, on, JSON.stringify(env));
  }
  process.env = saved;

  for (const webSignIn of [true, false]) {
    const env = await startServer({ webSignIn });
    t.after(() => env.stop());
    const lines = env.lines.filter((l) => l.startsWith('web sign-in: '));
    assert.equal(lines.length, 1, 'one line at start-up');
    assert.match(lines[0], webSignIn ? /^web sign-in: on/ : /^web sign-in: off/);
    const res = await request(env.url, 'POST', '/auth/web-token', { json: { network: 'google' } });
    assert.equal(res.status, webSignIn ? 200 : 404);
  }
});

test('peer fields are checked like the settings, and nobody pays or calls themselves', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const viewer = await env.client('viewer').signIn(VIEWER);
  const before = (await viewer.http('GET', '/peers/41')).data;
  const refused = [
    ['PATCH', '/peers/41', { category: -5 }],
    ['PATCH', '/peers/41', { category: true }],
    ['PATCH', '/peers/41', { category: 2.5 }],
    ['PATCH', '/peers/41', { category: 1e308 }],
    ['PATCH', '/peers/41', { category: '' }],
    ['PATCH', '/peers/41', { latitude: 1e308 }],
    ['PATCH', '/peers/41', { longitude: -181 }],
    ['PATCH', '/peers/41', { latitude: '45' }],
    ['PUT', '/settings/41', { category: -5 }],
    ['PUT', '/settings/41', { category: true }],
    ['POST', '/publicities', { latitude: 1e308 }],
    ['POST', '/room/channel/transfer', { partner_rel: 41, coins: 1 }],
    ['POST', '/dialers', { emit: 41, receive: 41 }],
  ];
  for (const [method, p, json] of refused) {
    const res = await viewer.http(method, p, { json });
    assert.equal(res.status, 400, `${method} ${p} ${JSON.stringify(json)}`);
  }
  assert.deepEqual((await viewer.http('GET', '/peers/41')).data, before, 'nothing refused was stored');

  const accepted = [
    ['PATCH', '/peers/41', { category: 3, latitude: -33.4, longitude: 180 }],
    ['PATCH', '/peers/41', { category: '0' }],
    ['PUT', '/settings/41', { category: 5 }],
    ['POST', '/room/channel/transfer', { partner_rel: 7, coins: 1 }],
    ['POST', '/dialers', { emit: 41, receive: 7 }],
  ];
  for (const [method, p, json] of accepted) {
    const res = await viewer.http(method, p, { json });
    assert.ok(res.status === 200 || res.status === 201, `${method} ${p} ${JSON.stringify(json)}: ${res.status}`);
  }
  assert.equal((await viewer.http('GET', '/peers/41')).data.category, 5);
});

test('sign-in requests are kept for the read-back with their credentials redacted', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  await request(env.url, 'POST', '/auth', { json: { ...VIEWER, source: 'app', res_id: 7 } });
  const [seen] = (await request(env.url, 'GET', '/_sink/auth')).data;
  assert.deepEqual(seen.body, { username: 'viewer', password: '[redacted]', source: 'app', res_id: 7 });
});
