'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, request } = require('./helpers');

const { png, mp4 } = require('./media-fixtures');

const PNG = png();
const MP4 = mp4();
const PDF = Buffer.concat([Buffer.from('%PDF-1.4\n'), Buffer.alloc(100, 3)]);

function form(fields, bytes, name) {
  const data = new FormData();
  for (const [k, v] of Object.entries(fields)) data.append(k, String(v));
  if (bytes) data.append('datas', new Blob([bytes], { type: 'image/png' }), name);
  return data;
}

test('uploads are checked for size and type; a refusal keeps the stored file and adds no record', async (t) => {
  const env = await startServer({ uploadLimit: 4096 });
  t.after(() => env.stop());
  const viewer = await env.client('viewer').signIn({ username: 'viewer', password: 'viewer' });
  const pub = await viewer.http('POST', '/publicities', { json: { comment: 'x' } });
  const media = { name: `publicity.${pub.data.id}`, res_model: 'res.partner', res_id: 41 };
  const picture = { name: 'image', res_model: 'res.partner', res_id: 41 };
  const query = (k) => `/attachment?name=${k.name}&res_model=res.partner&res_id=41`;

  const video = await viewer.http('POST', '/attachment', { body: form(media, MP4, 'clip.mp4') });
  assert.equal(video.status, 201);
  assert.equal(video.data.mimetype, 'video/mp4', 'the type is read from the bytes');
  const stored = await viewer.http('POST', '/attachment', { body: form(picture, PNG, 'a.png') });
  assert.equal(stored.data.mimetype, 'image/png');

  const cases = [
    ['an empty file', media, Buffer.alloc(0), 400, /empty/],
    ['a document named like a video', media, PDF, 415, /not a picture or a video/],
    ['a video as the channel picture', picture, MP4, 415, /not a picture/],
    ['over the limit', media, Buffer.concat([MP4, Buffer.alloc(5000)]), 413, /larger than the server accepts \(4096 bytes\)/],
  ];
  for (const [what, keys, bytes, status, message] of cases) {
    const answer = await viewer.http('POST', '/attachment', { body: form(keys, bytes, 'f.mp4') });
    assert.equal(answer.status, status, what);
    assert.match(answer.data.error, message, what);
  }
  assert.equal((await viewer.http('GET', query(media))).data.id, video.data.id, 'the promotional media stay');
  assert.equal((await viewer.http('GET', query(picture))).data.id, stored.data.id, 'the picture stays');
  const lines = env.lines.filter((l) => l.startsWith('attachment: upload refused'));
  assert.equal(lines.length, cases.length);
});

test('phone sign-in: a code for a number, a token for the right code, refusals for the rest', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const post = (path, json) => request(env.url, 'POST', path, { json });

  for (const phone of ['1555', '+1-809', '+1 555 0100', '+12', '+1234567890123456', 15550100]) {
    assert.equal((await post('/auth/phone/code', { phone })).status, 400, `${phone} is refused`);
  }
  const sent = await post('/auth/phone/code', { phone: '+15550100' });
  assert.equal(sent.status, 201);
  const id = sent.data.verification_id;
  assert.match(id, /^[0-9a-f]{32}$/);
  const { code } = (await request(env.url, 'GET', `/_phone/sent?verification_id=${id}`)).data;
  assert.match(code, /^\d{6}$/);
  assert.ok(env.lines.includes(`phone: code ${code} sent to +15550100`), 'the code is in the log');

  const wrong = code === '000000' ? '111111' : '000000';
  assert.equal((await post('/auth/phone/verify', { verification_id: id, verification_code: wrong })).status, 401);
  assert.equal((await post('/auth/phone/verify', { verification_id: 'nope', verification_code: code })).status, 401);
  const right = await post('/auth/phone/verify', { verification_id: id, verification_code: code });
  assert.equal(right.status, 200);
  const signedIn = await post('/auth', { password: right.data.token });
  assert.equal(signedIn.status, 200);
  assert.equal(signedIn.data.id, 7, 'the phone account');
  assert.equal((await post('/auth/phone/verify', { verification_id: id, verification_code: code })).status, 401, 'a code works once');

  // Guessing ends the verification.
  const again = (await post('/auth/phone/code', { phone: '+15550100' })).data.verification_id;
  const real = (await request(env.url, 'GET', `/_phone/sent?verification_id=${again}`)).data.code;
  const other = real === '000000' ? '111111' : '000000';
  for (let i = 0; i < 5; ++i) await post('/auth/phone/verify', { verification_id: again, verification_code: other });
  assert.equal((await post('/auth/phone/verify', { verification_id: again, verification_code: real })).status, 401);
});

test('the phone code read-back is off where the read-back is off', async (t) => {
  const env = await startServer({ sinks: false });
  t.after(() => env.stop());
  const sent = await request(env.url, 'POST', '/auth/phone/code', { json: { phone: '+15550100' } });
  assert.equal((await request(env.url, 'GET', `/_phone/sent?verification_id=${sent.data.verification_id}`)).status, 404);
});
