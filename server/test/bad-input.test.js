'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('child_process');
const path = require('path');
const fs = require('fs');
const os = require('os');
const { startServer, settle } = require('./helpers');

test('bad HTTP input gets a JSON refusal and changes nothing', async (t) => {
  const env = await startServer({ jsonLimit: 4096, uploadLimit: 2048 });
  t.after(() => env.stop());
  const streamer = await env.client('streamer').signIn({ username: 'streamer', password: 'streamer' });
  const before = (await streamer.http('GET', '/peers/7')).data;

  const cases = [
    ['malformed JSON', 'POST', '/auth', { json: '{"username": "streamer",' }, 400],
    ['JSON that is not an object', 'POST', '/auth', { json: '"streamer"' }, 400],
    ['JSON array body', 'POST', '/auth', { json: '[1,2]' }, 401],
    ['oversized JSON body', 'PATCH', '/peers/7', { json: { message: 'x'.repeat(10000) } }, 413],
    ['oversized upload', 'POST', '/attachment', { body: (() => {
      const f = new FormData();
      f.append('name', 'image'); f.append('res_model', 'res.partner'); f.append('res_id', '7');
      f.append('datas', new Blob([Buffer.alloc(5000)]), 'big.png');
      return f;
    })() }, 413],
    ['broken multipart', 'POST', '/attachment', { body: '--x\r\nbroken', headers: { 'Content-Type': 'multipart/form-data; boundary=x' } }, 400],
    ['wrong status type', 'PATCH', '/peers/7', { json: { status: 5 } }, 400],
    ['unknown status', 'PATCH', '/peers/7', { json: { status: 'asleep' } }, 400],
    ['wrong likes type is ignored', 'PATCH', '/peers/7', { json: { likes: 'many' } }, 200],
    ['unknown peer', 'GET', '/peers/999999', {}, 404],
    ['non-numeric peer', 'GET', '/peers/abc', {}, 404],
    ['huge peer id', 'GET', '/peers/99999999999999999999999', {}, 404],
    ['missing attachment keys', 'GET', '/attachment', {}, 400],
    ['unknown attachment', 'GET', '/attachment/424242', {}, 404],
    ['animation without peer', 'POST', '/room/channel/animation', { json: { type: 'like' } }, 404],
    ['animation of unknown type', 'POST', '/room/channel/animation', { json: { type: 'kiss', res_id: 7 } }, 400],
    ['photo that is not base64', 'POST', '/room/channel/animation', { json: { type: 'photo', res_id: 7, image: '<svg>' } }, 400],
    ['photo that is base64 but not a PNG', 'POST', '/room/channel/animation', { json: { type: 'photo', res_id: 7, image: 'R0lGODlhAQABAAAAACw=' } }, 400],
    ['list with bad partners', 'POST', '/lists', { json: { partners: 'all' } }, 400],
    ['publicity with bad tags', 'POST', '/publicities', { json: { tags: [{ id: 1 }] } }, 400],
    ['tag without name', 'POST', '/tags', { json: { name: 7 } }, 400],
    ['message without addressee', 'POST', '/peers/message', { json: { body: 'x' } }, 400],
    ['message with object body', 'POST', '/peers/message', { json: { body: {}, res_id: 41 } }, 400],
    ['unknown path', 'GET', '/no/such/path', {}, 404],
    ['unknown path under a known prefix', 'GET', '/room/channel/nothing', {}, 404],
    ['unknown verb', 'DELETE', '/categories', {}, 404],
  ];
  for (const [name, method, p, options, status] of cases) {
    const res = await streamer.http(method, p, options);
    assert.equal(res.status, status, name);
    if (status >= 400) assert.equal(typeof res.data.error, 'string', `${name}: JSON error`);
  }
  const after = (await streamer.http('GET', '/peers/7')).data;
  assert.deepEqual(after, before, 'no refused request changed the record');
  assert.equal((await fetch(`${env.url}/no/such`)).status, 404, 'unknown paths are 404 without a session too');
});

test('odd socket packets are dropped without harm', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const streamer = await env.client('streamer').signIn({ username: 'streamer', password: 'streamer' });
  const viewer = await env.client('viewer').signIn({ username: 'viewer', password: 'viewer' });
  await streamer.join(41);
  await viewer.join(7, { auth: false });
  const s = viewer.socket(7);
  for (const payload of [undefined, null, 'sid', 42, [], { 'connect.sid': 7 }, { 'connect.sid': 'x'.repeat(5000) }]) s.emit('setAuthSocket', payload);
  await viewer.authorise(7);
  s.emit('setMessageES');
  s.emit('setMessageES', 'text');
  s.emit('setMessageES', { data: [1, 2] });
  s.emit('setMessageES', { data: { body: 5 } });
  s.emit('getOfferESR', { data: {} });
  s.emit('hello', 1, 2, 3);
  s.emit('set-Hangup', {});
  s.emit('setHangupRSE', () => {});
  s.emit('setDialerRSE', { dialer: { emit: 7, receive: 41 } }, 'extra');
  await streamer.waitFor('getDialerRSE', 41);
  await settle(100);
  assert.deepEqual(streamer.events.filter((e) => e.event !== 'getAddPeerSA').map((e) => [e.event, e.payload]),
    [['getHangupRSE', undefined], ['getDialerRSE', { dialer: { emit: 7, receive: 41 } }]],
    'only the well-formed events went through, an event without payload included');
  await assert.rejects(viewer.join(999999), /unknown peer/, 'a namespace of no peer is refused');
  await assert.rejects(viewer.join('007'), /Invalid namespace/, 'one spelling per peer');
  assert.equal((await viewer.http('GET', '/peers/7')).status, 200, 'the server is still serving');
});

test('npm start contract: the real port on stdout, sample data on first start', async () => {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirava-index-'));
  const child = spawn(process.execPath, [path.join(__dirname, '..', 'index.js')], {
    env: { ...process.env, HOST: '127.0.0.1', PORT: '0', DATA_DIR: dataDir },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  try {
    const url = await new Promise((resolve, reject) => {
      let out = '';
      const timer = setTimeout(() => reject(new Error(`no listening line: ${out}`)), 15000);
      child.stdout.on('data', (chunk) => {
        out += chunk;
        const m = /listening on (http:\/\/127\.0\.0\.1:(\d+))/.exec(out);
        if (m) {
          clearTimeout(timer);
          resolve(m[1]);
        }
      });
      child.on('exit', (code) => reject(new Error(`exited ${code}: ${out}`)));
    });
    assert.ok(!url.endsWith(':0'));
    const res = await fetch(`${url}/auth`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{"username":"viewer","password":"viewer"}' });
    assert.equal(res.status, 200);
    assert.ok(fs.existsSync(path.join(dataDir, 'mirava.sqlite')));
    assert.ok(fs.readdirSync(path.join(dataDir, 'files')).length >= 40, 'channel pictures were copied in');
  } finally {
    child.kill('SIGTERM');
    await new Promise((resolve) => child.once('exit', resolve));
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
});
