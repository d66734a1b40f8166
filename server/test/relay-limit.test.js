'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, settle } = require('./helpers');
const { pngOfSize } = require('./media-fixtures');

// streamer is peer 7, viewer 41 in the sample data.
test('events heavier than the relay limit are refused with a line, lighter ones relayed', async (t) => {
  const env = await startServer({ relayLimit: 4000 });
  t.after(() => env.stop());
  const streamer = await env.client('streamer').signIn({ username: 'streamer', password: 'streamer' });
  const viewer = await env.client('viewer').signIn({ username: 'viewer', password: 'viewer' });
  await streamer.join(7);
  await streamer.join(41);
  await viewer.join(7);

  const cases = [
    {
      name: 'a photo reaction posted over HTTP',
      send: (size) => viewer.http('POST', '/room/channel/animation', { json: { type: 'photo', res_id: 7, image: pngOfSize(size).toString('base64') } }),
      event: 'getAnimationSR',
      nsp: 7,
      refused: (res) => assert.equal(res.status, 413, 'the poster learns it was not relayed'),
      relayed: (res) => assert.equal(res.status, 201),
    },
    {
      name: 'an event from a client',
      send: (size) => viewer.emit(7, 'setDialerRSE', { dialer: { comment: 'd'.repeat(size) } }),
      event: 'getDialerRSE',
      nsp: 41,
      refused: () => {},
      relayed: () => {},
    },
  ];
  for (const c of cases) {
    c.refused(await c.send(6000));
    await settle(150);
    assert.equal(streamer.received(c.event, c.nsp).length, 0, `${c.name}: the heavy one is not relayed`);
    assert.ok(env.lines.some((l) => l.startsWith(`socket: ${c.event} of `) && l.endsWith('not relayed, above the limit of 4000')),
      `${c.name}: logged: ${env.lines.join(' | ')}`);
    c.relayed(await c.send(100));
    await streamer.waitFor(c.event, c.nsp);
  }
});
