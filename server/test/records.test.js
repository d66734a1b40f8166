'use strict';
const fs = require('fs');
const path = require('path');
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer } = require('./helpers');

const { png, pngOfSize, mp4 } = require('./media-fixtures');

const PNG = png();
const MP4 = mp4();
const login = (env, name) => env.client(name).signIn({ username: name, password: name });

function form(fields, file) {
  const data = new FormData();
  for (const [k, v] of Object.entries(fields)) data.append(k, String(v));
  if (file) data.append('datas', new Blob([file.bytes], { type: file.type }), file.name);
  return data;
}

test('an uploaded attachment reads back as a record and as the same bytes', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const viewer = await login(env, 'viewer');
  const bytes = pngOfSize(5000);
  const fields = { name: 'image', type: '', mimetype: 'image/png', res_model: 'res.partner', res_id: 41, store_fname: '', file_size: 0, time: 1, update: false };
  const up = await viewer.http('POST', '/attachment', { body: form(fields, { bytes, type: 'image/png', name: '../../etc/evil.png' }) });
  assert.equal(up.status, 201);
  assert.match(up.data.store_fname, /^[0-9a-f]{32}$/, 'the stored name is the server own');
  assert.ok(!fs.existsSync(path.join(env.config.dataDir, '..', 'etc', 'evil.png')));

  const q = '/attachment?name=image&type=&mimetype=&res_model=res.partner&res_id=41&store_fname=&file_size=0&time=5&update=false';
  const found = await viewer.http('GET', q);
  assert.equal(found.status, 200);
  assert.equal(found.data.id, up.data.id);
  assert.equal(found.data.file_size, bytes.length);
  const byId = await viewer.http('GET', `/attachment/${up.data.id}?name=image&res_model=res.partner&res_id=41`);
  assert.equal(byId.data.id, up.data.id, 'a script read by id answers JSON');

  const file = await fetch(`${env.url}/attachment/${up.data.id}?t=123`);
  assert.equal(file.status, 200);
  assert.equal(file.headers.get('content-type'), 'image/png');
  assert.deepEqual(Buffer.from(await file.arrayBuffer()), bytes);

  // A second upload under the same name replaces the first.
  const again = await viewer.http('POST', '/attachment', { body: form(fields, { bytes: PNG, type: 'image/png', name: 'b.png' }) });
  assert.equal((await viewer.http('GET', q)).data.id, again.data.id);
  assert.equal((await fetch(`${env.url}/attachment/${up.data.id}`)).status, 404);

  const foreign = await viewer.http('POST', '/attachment', { body: form({ ...fields, res_id: 7 }, { bytes, type: 'image/png', name: 'a.png' }) });
  assert.equal(foreign.status, 403, 'nobody attaches files to somebody else');
  const html = await viewer.http('POST', '/attachment', { body: form(fields, { bytes: Buffer.from('<script>1</script>'), type: 'image/png', name: 'x.png' }) });
  assert.equal(html.status, 415, 'what is not a picture is refused, whatever it claims to be');

  assert.equal((await viewer.http('GET', q)).data.id, again.data.id, 'the refused upload left the picture alone');
  assert.equal((await viewer.http('DELETE', `/attachment/${again.data.id}`)).status, 200);
  assert.equal((await viewer.http('GET', q)).status, 404);
  const sample = await viewer.http('GET', '/attachment?name=image&res_model=res.partner&res_id=7');
  assert.equal((await viewer.http('DELETE', `/attachment/${sample.data.id}`)).status, 403);
});

test('lists, tags, promotional items, settings, calls and transfers', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const guest = await login(env, 'guest');

  assert.deepEqual((await guest.http('GET', '/lists')).data, [], 'guest starts without lists');
  const list = await guest.http('POST', '/lists', { json: { name: 'WorkList', select: true, partners: [], partner_rel: null, remove: false, add: false } });
  assert.equal(list.status, 201);
  const put = await guest.http('PUT', `/lists/${list.data.id}`, { json: { ...list.data, partners: [5, 3, 5], partner_rel: 3, add: true } });
  assert.deepEqual(put.data.partners, [5, 3], 'members in order, once each');
  assert.equal((await guest.http('PUT', `/lists/${list.data.id}`, { json: { partners: [99999] } })).status, 400);

  const tag = await guest.http('POST', '/tags', { json: { name: 'Guest', value: '', label: '' } });
  assert.equal(tag.status, 201);
  const pub = await guest.http('POST', '/publicities', { json: { comment: 'Auto', tags: [tag.data.id], priority: 0, latitude: 0, longitude: 0, attachment: null } });
  assert.equal(pub.status, 201);
  assert.deepEqual(pub.data.tags, [tag.data.id]);
  const patched = await guest.http('PATCH', `/publicities/${pub.data.id}`, { json: { priority: 1 } });
  assert.equal(patched.data.priority, 1);
  assert.equal(patched.data.comment, 'Auto', 'a patch keeps the other fields');
  assert.equal((await guest.http('GET', '/publicities')).data.length, 1);

  // Media of one's own item become playable in rooms.
  const media = form({ name: `publicity.${pub.data.id}`, res_model: 'res.partner', res_id: 42, mimetype: 'video/mp4' },
    { bytes: MP4, type: 'video/mp4', name: 'clip.mp4' });
  assert.equal((await guest.http('POST', '/attachment', { body: media })).status, 201);
  const playable = await guest.http('GET', '/room/channel/publicities');
  const item = playable.data.find((p) => p.partner === 42);
  assert.deepEqual(item, { id: pub.data.id, publicity: pub.data.id, partner: 42, status: 'start', path: '', origin: '' });
  assert.equal((await guest.http('DELETE', `/publicities/${pub.data.id}`)).status, 200);
  assert.ok(!(await guest.http('GET', '/room/channel/publicities')).data.some((p) => p.partner === 42), 'its media went with it');

  const settings = await guest.http('GET', '/settings');
  assert.equal(settings.data.id, 42);
  assert.equal(settings.data.password, '');
  const saved = await guest.http('PATCH', '/settings/42', { json: { category: 3, ansafone: true, notification: false } });
  assert.equal(saved.data.category, 3);
  assert.equal(saved.data.ansafone, true);
  assert.equal((await guest.http('PATCH', '/settings/42', { json: { category: 999 } })).status, 400);

  const call = await guest.http('POST', '/dialers', { json: { emit: 7, receive: 42, type: 'stream' } });
  assert.equal(call.status, 201);
  assert.equal((await guest.http('PATCH', `/dialers/${call.data.id}`, { json: { status: 'reject' } })).data.status, 'reject');
  const viewer = await login(env, 'viewer');
  assert.equal((await viewer.http('PATCH', `/dialers/${call.data.id}`, { json: { status: 'discard' } })).status, 403);

  const transfer = await guest.http('POST', '/room/channel/transfer', { json: { partner_id: 7, partner_rel: 7, coins: 3, shortcut: false, select: false, comment: 'tip' } });
  assert.equal(transfer.status, 201);
  assert.equal(transfer.data.partner_id, 42, 'the payer is the signed-in user');
  assert.equal((await guest.http('POST', '/room/channel/transfer', { json: { partner_rel: 7, coins: -1 } })).status, 400);

  const info = await guest.http('GET', '/info');
  assert.deepEqual(Object.keys(info.data).sort(), ['banners_max_report', 'id', 'max_chat_messeges', 'post_max_size', 'version']);
  assert.equal((await guest.http('POST', '/state', { json: {} })).status, 200);
  const clip = await fetch(`${env.url}/media/background.mp4`);
  assert.equal(clip.status, 200);
  assert.equal(clip.headers.get('content-type'), 'video/mp4');
  assert.ok((await clip.arrayBuffer()).byteLength > 1000);
});
