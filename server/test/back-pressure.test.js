'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer } = require('./helpers');

// Resolves once `check()` holds; the server's state changes on its own sockets' events,
// which this process sees only by looking.
async function until(check, what, ms = 10000) {
  const deadline = Date.now() + ms;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`not within ${ms} ms: ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

test('a receiver that stops reading is dropped past the bound, with a line; one that reads gets everything', async (t) => {
  const bound = 2 * 1024 * 1024;
  const env = await startServer({ relayQueueBytes: bound });
  t.after(() => env.stop());
  const login = (name) => env.client(name).signIn({ username: name, password: name });
  const streamer = await login('streamer');
  const viewer = await login('viewer');
  const guest = await login('guest');
  await streamer.join(41);
  await streamer.join(42);
  await viewer.join(7);
  await guest.join(7);
  // The viewer's program hangs: its connection stays open but nothing is read from it.
  viewer.manager.engine.transport.ws._socket.pause();

  const event = 900 * 1024;
  const payload = 'x'.repeat(event);
  const count = 40; // 36 MB to each receiver, far beyond what the kernel buffers hold
  for (let n = 0; n < count; ++n) {
    streamer.emit(41, 'setCandidateRSE', { candidate: payload, n });
    streamer.emit(42, 'setCandidateRSE', { candidate: payload, n });
  }
  await guest.waitFor('getCandidateRSE', 7, (p) => p.n === count - 1, 20000);
  assert.equal(guest.received('getCandidateRSE', 7).length, count, 'the reading receiver got every event');

  await until(() => env.lines.some((l) => l.startsWith('socket: connection dropped')), 'the stalled receiver is dropped');
  const line = env.lines.find((l) => l.startsWith('socket: connection dropped'));
  const waiting = Number(/dropped: (\d+) bytes/.exec(line)[1]);
  assert.ok(waiting >= bound && waiting < bound + event + 1024, `at most the bound and one event waited: ${line}`);
  assert.equal(env.lines.filter((l) => l.startsWith('socket: connection dropped')).length, 1, 'only the stalled one');
  await until(() => env.server.hub.registry.sockets(7, 41).length === 0, 'the viewer has left the room');
  assert.equal(env.server.hub.registry.sockets(7, 42).length, 1, 'the guest stays');
  assert.equal(env.server.hub.registry.sockets(41, 7).length, 1, 'the sender stays');
});
