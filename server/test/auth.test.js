'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, request } = require('./helpers');

test('sign-in kinds and refusals', async (t) => {
  // The tokens' clock is moved by hand.
  let now = Date.now();
  const ttl = 120000;
  const env = await startServer({ tokenTtlMs: ttl, clock: () => now });
  t.after(() => env.stop());
  const post = (json) => request(env.url, 'POST', '/auth', { json });
  const token = async (network) => (await request(env.url, 'POST', '/auth/web-token', { json: { network } })).data.token;

  const cases = [
    { name: 'user name and password', body: { username: 'streamer', password: 'streamer', supplier: true, source: 'app', url: 'x' }, status: 200, id: 7 },
    { name: 'wrong password', body: { username: 'streamer', password: 'viewer' }, status: 401 },
    { name: 'unknown user', body: { username: 'nobody', password: 'nobody' }, status: 401 },
    { name: 'empty user name and password', body: { username: '', password: '' }, status: 401 },
    { name: 'nothing at all', body: {}, status: 401 },
    { name: 'wrong types', body: { username: ['streamer'], password: { a: 1 } }, status: 401 },
    { name: 'google token', body: async () => ({ username: '', password: await token('google') }), status: 200, id: 41 },
    { name: 'facebook token with a stale user name', body: async () => ({ username: 'streamer', password: await token('facebook') }), status: 200, id: 42 },
    { name: 'made-up token', body: { username: '', password: 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA' }, status: 401 },
  ];
  for (const c of cases) {
    const body = typeof c.body === 'function' ? await c.body() : c.body;
    const res = await post(body);
    assert.equal(res.status, c.status, c.name);
    if (c.status === 401) {
      assert.equal(typeof res.data.error, 'string', `${c.name}: a JSON error`);
      continue;
    }
    assert.equal(res.data.id, c.id, c.name);
    for (const key of ['connect.sid', 'tz', 'country', 'city']) assert.ok(key in res.data, `${c.name}: answer has ${key}`);
    assert.ok(!('password_hash' in res.data) && !('password' in res.data), `${c.name}: no password in the answer`);
    assert.match(res.headers.get('set-cookie'), new RegExp(`^connect\\.sid=${res.data['connect.sid']};.*HttpOnly`));
  }

  // Web tokens: URL-safe, no "=", short-lived tickets. The first sign-in binds a token to
  // its peer as the device credential that the client keeps as its password; signing out
  // revokes it.
  const tokens = await Promise.all(['apple', 'google', 'facebook', 'phone', 'anonymous'].map(token));
  for (const tk of tokens) assert.match(tk, /^[A-Za-z0-9_-]{20,}$/);
  const first = await post({ password: tokens[1] });
  assert.equal(first.status, 200);
  const restart = await post({ username: '', password: tokens[1] });
  assert.equal(restart.status, 200, 'the next start signs in with the kept token');
  assert.equal(restart.data.id, first.data.id);
  const guestA = await post({ password: tokens[4] });
  assert.equal((await post({ password: tokens[4] })).data.id, guestA.data.id, 'an anonymous token keeps its guest');
  const cookie = restart.headers.get('set-cookie').split(';')[0];
  assert.equal((await request(env.url, 'DELETE', `/auth/${restart.data.id}`, { cookie })).status, 200);
  assert.equal((await post({ password: tokens[1] })).status, 401, 'signing out revokes the token');
  const [onTime, late] = [await token('google'), await token('google')];
  now += ttl;
  assert.equal((await post({ password: onTime })).status, 200, 'a token is good for its whole lifetime');
  now += 1;
  assert.equal((await post({ password: late })).status, 401, 'an expired token is refused');
  assert.equal((await request(env.url, 'POST', '/auth/web-token', { json: { network: 'myspace' } })).status, 400);

  // Anonymous sign-in, by token or directly, makes a fresh guest each time.
  const a = await post({ password: await token('anonymous') });
  const b = await post({ anonymous: true });
  assert.equal(a.status, 200);
  assert.equal(b.status, 200);
  assert.ok(a.data.id > 42 && b.data.id > a.data.id, 'fresh guest peers');
});

test('the session guards every path and every user only changes their own records', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const viewer = await env.client('viewer').signIn({ username: 'viewer', password: 'viewer' });

  for (const path of ['/peers/7', '/lists', '/tags', '/categories', '/info', '/search/publicities', '/settings', '/publicities', '/attachment?name=image&res_model=res.partner&res_id=7']) {
    assert.equal((await request(env.url, 'GET', path)).status, 401, `${path} without a session`);
    assert.equal((await viewer.http('GET', path)).status, 200, `${path} with a session`);
  }
  assert.equal((await request(env.url, 'POST', '/state', { json: {} })).status, 200, 'the connection check needs no session');

  const refusals = [
    ['PATCH', '/peers/7', { status: 'offline' }],
    ['PUT', '/auth/7', { name: 'Mallory' }],
    ['PUT', '/settings/7', { category: 1 }],
    ['PUT', '/lists/1', { partners: [] }],
    ['PATCH', '/publicities/1', { priority: 5 }],
    ['DELETE', '/publicities/1', undefined],
  ];
  for (const [method, path, json] of refusals) {
    assert.equal((await viewer.http(method, path, { json })).status, 403, `${method} ${path}`);
  }
  const streamer = await env.client('streamer').signIn({ username: 'streamer', password: 'streamer' });
  assert.equal((await streamer.http('GET', '/peers/7')).data.status, 'online', 'nothing of it was stored');
  assert.deepEqual((await streamer.http('GET', '/lists')).data[0].partners, [3, 5, 8]);
  assert.ok(!('email' in (await viewer.http('GET', '/peers/7')).data), 'other users see public fields only');

  const own = await viewer.http('PUT', '/auth/41', { json: { name: 'Vera', password: 'x' } });
  assert.equal(own.data.name, 'Vera');
  assert.equal((await viewer.http('DELETE', '/auth/41')).status, 200);
  assert.equal((await viewer.http('GET', '/lists')).status, 401, 'signed out');
  assert.equal((await viewer.http('PUT', '/auth/41', { json: { username: 'viewer', password: 'wrong' } })).status, 401);
  const back = await viewer.http('PUT', '/auth/41', { json: { id: 41, username: 'viewer', password: 'viewer' } });
  assert.equal(back.status, 200, 'a save with id and no session signs in again');
  assert.equal(typeof back.data['connect.sid'], 'string');
  assert.equal((await request(env.url, 'POST', '/auth', { json: { username: 'viewer', password: 'viewer' } })).status, 200, 'the password did not change');
});

test('the web sign-in page serves the hash route script', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const page = await fetch(`${env.url}/`);
  assert.equal(page.status, 200);
  const html = await page.text();
  assert.match(html, /signin\.js/);
  assert.match(page.headers.get('content-security-policy'), /script-src 'self'/);
  const script = await (await fetch(`${env.url}/signin.js`)).text();
  assert.match(script, /\/firebase/);
  assert.match(script, /mirava:\/\/auth\//);
  assert.match(script, /auth\/web-token/);
});
