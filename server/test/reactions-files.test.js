'use strict';
const fs = require('fs');
const path = require('path');
const test = require('node:test');
const assert = require('node:assert/strict');
const jpeg = require('jpeg-js');
const { GifWriter } = require('omggif');
const { startServer, manualClock: clock } = require('./helpers');
const { png, pngAnnouncing, mp4, webm, ogg } = require('./media-fixtures');

const login = (env, name) => env.client(name).signIn({ username: name, password: name });


test('reactions come from users in a room, about its peers or a promoted owner, a bounded number per window', async (t) => {
  const now = clock();
  const env = await startServer({ clock: now, reactionsPerWindow: 5 });
  t.after(() => env.stop());
  const viewer = await login(env, 'viewer');
  const guest = await login(env, 'guest');
  const streamer = await login(env, 'streamer');
  await streamer.join(7);
  const like = (who, resId, type = 'like') => who.http('POST', '/room/channel/animation', { json: { res_id: resId, type } });
  const likes = async () => (await streamer.http('GET', '/peers/7')).data.likes;
  const before = await likes();

  assert.equal((await like(guest, 7)).status, 403, 'a signed-in user in no room');
  await guest.join(42);
  assert.equal((await like(guest, 41)).status, 403, 'a peer of a room the user is not in');
  assert.equal((await like(guest, 3)).status, 201, 'the owner of a promotional item that plays in every room');
  assert.equal(await likes(), before, 'the refused likes changed nothing');

  await viewer.join(7);
  await guest.join(7);
  const answers = [];
  for (let i = 0; i < 8; ++i) answers.push((await like(viewer, 7, i % 2 ? 'dislike' : 'like')).status);
  assert.deepEqual(answers, [201, 201, 201, 201, 201, 429, 429, 429], 'likes and dislikes share the bound');
  assert.equal((await like(viewer, 42)).status, 429);
  assert.equal(await likes(), before + 3);
  await streamer.waitFor('getAnimationSR', 7, (p) => p.type === 'dislike' && p.value !== undefined);
  now.advance(env.config.reactionWindowMs);
  assert.equal((await like(viewer, 42)).status, 201, 'a peer in the same room, once the window has passed');
  assert.ok(env.lines.includes('room: like from user 42 refused: join a channel before reacting'));
});

function gif(width, height) {
  const out = Buffer.alloc(1024);
  const writer = new GifWriter(out, width, height, { palette: [0x000000, 0xffffff] });
  writer.addFrame(0, 0, width, height, new Array(width * height).fill(1));
  return out.subarray(0, writer.end());
}

function picture(width, height) {
  return jpeg.encode({ width, height, data: Buffer.alloc(width * height * 4, 128) }, 80).data;
}

test('pictures and videos must decode within the bound: photo reactions and uploads', async (t) => {
  const env = await startServer({ photoMaxSide: 64, uploadMaxSide: 128 });
  t.after(() => env.stop());
  const viewer = await login(env, 'viewer');
  await viewer.join(7);
  const small = png(4, 4);
  const hostile = [
    ['a header announcing 30000×30000', pngAnnouncing(30000, 30000), /30000×30000 pixels, above the bound/],
    ['a PNG signature followed by HTML', Buffer.concat([small.subarray(0, 8), Buffer.from('<html><script>alert(1)</script></html>')]), /header cannot be read/],
    ['a whole PNG with a page behind it', Buffer.concat([small, Buffer.from('<html></html>')]), /does not end with its last chunk/],
    ['a PNG cut short', small.subarray(0, small.length - 20), /does not/],
    ['a PNG with a broken chunk checksum', (() => { const b = Buffer.from(small); b[b.length - 20] ^= 0xff; return b; })(), /does not decode/],
  ];

  const photo = (bytes) => viewer.http('POST', '/room/channel/animation', { json: { res_id: 7, type: 'photo', image: bytes.toString('base64') } });
  for (const [what, bytes, why] of [...hostile, ['a picture above the photo bound', png(65, 10), /65×10 pixels, above the bound of 64×64/]]) {
    const answer = await photo(bytes);
    assert.equal(answer.status, 400, what);
    assert.match(answer.data.error, why, what);
  }
  assert.equal(viewer.received('getAnimationSR').length, 0, 'no refused photo reached the room');
  assert.equal((await photo(png(64, 64))).status, 201, 'a photo at the bound');
  await viewer.waitFor('getAnimationSR', 7, (p) => p.type === 'photo');

  const pub = await viewer.http('POST', '/publicities', { json: { comment: 'x' } });
  const upload = (name, bytes) => {
    const data = new FormData();
    for (const [k, v] of Object.entries({ name, res_model: 'res.partner', res_id: 41 })) data.append(k, String(v));
    data.append('datas', new Blob([bytes], { type: 'image/png' }), 'f');
    return viewer.http('POST', '/attachment', { body: data });
  };
  const media = `publicity.${pub.data.id}`;
  const refused = [
    ...hostile.map(([what, bytes, why]) => [what, 'image', bytes, why]),
    ['a JPEG above the upload bound', 'image', picture(129, 8), /129×8 pixels/],
    ['a JPEG cut short', 'image', picture(16, 16).subarray(0, 200), /does not decode|header cannot be read/],
    ['a GIF above the bound', 'image', gif(200, 2), /200×2 pixels/],
    ['a GIF cut short', 'image', gif(8, 8).subarray(0, -1), /does not end with its trailer/],
    ['a video whose frames are above the bound', media, mp4(4000, 4000), /frames are 4000×4000 pixels, above the bound of 128×128/],
    ['a video without a movie header', media, mp4().subarray(0, 24), /no movie header/],
    ['a WebM whose frames are above the bound', media, webm(1920, 64), /1920×64 pixels/],
    ['an Ogg whose frames are above the bound', media, ogg(64, 1088), /64×1088 pixels/],
    ['an Ogg without a video stream', media, ogg().subarray(0, 30), /no video frame size/],
  ];
  for (const [what, name, bytes, why] of refused) {
    const answer = await upload(name, bytes);
    assert.equal(answer.status, 415, what);
    assert.match(answer.data.error, why, what);
  }
  const accepted = [
    ['a PNG', 'image', png(128, 128)],
    ['a JPEG', 'image', picture(16, 16)],
    ['a GIF', 'image', gif(8, 8)],
    ['an MP4 within the bound', media, mp4(128, 96)],
    ['a WebM within the bound', media, webm(128, 96)],
    ['an Ogg within the bound', media, ogg(128, 96)],
  ];
  for (const [what, name, bytes] of accepted) assert.equal((await upload(name, bytes)).status, 201, what);
  const sample = fs.readFileSync(path.join(env.server.mediaDir, 'background.mp4'));
  const big = await startServer();
  t.after(() => big.stop());
  const owner = await login(big, 'viewer');
  const item = await owner.http('POST', '/publicities', { json: { comment: 'x' } });
  const data = new FormData();
  for (const [k, v] of Object.entries({ name: `publicity.${item.data.id}`, res_model: 'res.partner', res_id: 41 })) data.append(k, String(v));
  data.append('datas', new Blob([sample], { type: 'video/mp4' }), 'clip.mp4');
  assert.equal((await owner.http('POST', '/attachment', { body: data })).status, 201, 'a real clip with the default bound');
});
