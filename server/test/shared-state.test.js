'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { startRedis } = require('../deploy/redis');
const { connectShared } = require('../shared/connect');
const { WindowCounter } = require('../http/limits/window-counter');
const { RedisWindowCounter } = require('../shared/window-counter');
const { Holds } = require('../socket/holds');
const { RedisHolds } = require('../shared/holds');
const { MemoryPhoneCodes, RedisPhoneCodes } = require('../shared/phone-codes');
const { manualClock } = require('./helpers');

// What several processes keep in Redis must answer as the one-process stores do: the same
// steps on both, with one clock the test moves, give the same answers.
let redis;
let shared;
let dir;
test.before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirava-shared-test-'));
  redis = await startRedis({ dir });
  shared = await connectShared(redis.url, () => {});
});
test.after(async () => {
  if (shared) await shared.close();
  if (redis) await redis.child.stop();
  fs.rmSync(dir, { recursive: true, force: true });
});

let serial = 0;
function both(make) {
  const now = manualClock();
  return { now, stores: [['memory', make(now, false)], ['redis', make(now, true)]] };
}

test('the limit counters in Redis count, refuse, give back and age out as the ones in memory', async () => {
  const name = `t${++serial}`;
  const { now, stores } = both((clock, inRedis) => (inRedis
    ? new RedisWindowCounter({ shared, name, windowMs: 1000, now: clock, cap: 5 })
    : new WindowCounter({ windowMs: 1000, now: clock, cap: 5 })));
  // [step, key, argument, how far the clock moves first]
  const steps = [
    ['take', 'a', 2, 0], ['take', 'a', 2, 100], ['take', 'a', 2, 100], ['count', 'a', null, 0],
    ['retryAfterMs', 'a', null, 0], ['give', 'a', 1, 0], ['take', 'a', 2, 0], ['add', 'a', 10, 0],
    ['count', 'a', null, 0], ['count', 'b', null, 0], ['retryAfterMs', 'b', null, 0],
    ['count', 'a', null, 900], ['retryAfterMs', 'a', null, 0], ['count', 'a', null, 200], ['take', 'a', 1, 0],
  ];
  const answers = { memory: [], redis: [] };
  for (const [step, key, arg, advance] of steps) {
    now.advance(advance);
    for (const [kind, counter] of stores) {
      const value = await (arg === null ? counter[step](key) : counter[step](key, arg));
      answers[kind].push(step === 'give' ? null : value);
    }
  }
  assert.deepEqual(answers.redis, answers.memory);
  assert.deepEqual(answers.memory.slice(0, 5), [true, true, false, 2, 800]);
});

test('held events in Redis keep their bounds, senders and order as the ones in memory', async () => {
  const lines = { memory: [], redis: [] };
  const { now, stores } = both((clock, inRedis) => {
    const options = { ms: 1000, max: 3, pairBytes: 200, totalBytes: 400, now: clock };
    if (!inRedis) return new Holds({ ...options, log: (l) => lines.memory.push(l) });
    return new RedisHolds({ ...options, shared, log: (l) => lines.redis.push(l) });
  });
  const to = 1000 + ++serial;
  const answers = { memory: [], redis: [] };
  for (const [kind, holds] of stores) {
    const out = answers[kind];
    for (let i = 0; i < 4; ++i) out.push(await holds.push(to, 7, { event: 'getDialerRSE', args: [{ n: i }] }));
    out.push(await holds.push(to, 8, { event: 'getOfferESR', args: [{ sdp: 'x'.repeat(250) }] }));
    out.push(await holds.push(to, 9, { event: 'getOfferESR', args: [{ n: 9 }] }));
    out.push((await holds.sendersFor(to)).sort());
    out.push((await holds.take(to, 7)).map((item) => item.args[0].n));
    out.push(await holds.take(to, 7));
    out.push(await holds.shouldAnnounce(to, 9), await holds.shouldAnnounce(to, 9));
  }
  // Past their time: memory drops them on its sweep, Redis when they are taken.
  now.advance(1500);
  for (const [kind, holds] of stores) {
    if (kind === 'memory') holds.sweep();
    answers[kind].push(await holds.take(to, 9));
  }
  for (const [, holds] of stores) holds.close();
  assert.deepEqual(answers.redis, answers.memory);
  assert.deepEqual(answers.memory.slice(0, 8), [true, true, true, false, false, true, [7, 9], [0, 1, 2]]);
  assert.deepEqual(lines.redis, lines.memory);
});

test('phone codes in Redis replace, expire and end after the wrong tries as the ones in memory', async () => {
  const { now, stores } = both((clock, inRedis) => {
    const options = { ttlMs: 1000, max: 2, maxAttempts: 2, now: clock };
    return inRedis ? new RedisPhoneCodes({ shared, ...options }) : new MemoryPhoneCodes(options);
  });
  const base = `+1555${String(++serial).padStart(6, '0')}`;
  const answers = { memory: [], redis: [] };
  for (const [kind, codes] of stores) {
    const out = answers[kind];
    const first = await codes.replace(`${base}1`, '111111');
    const second = await codes.replace(`${base}1`, '222222');
    out.push(await codes.get(first), (await codes.get(second)).code);
    const other = await codes.replace(`${base}2`, '333333');
    out.push(await codes.replace(`${base}3`, '444444'), 'full');
    out.push((await codes.attempt(other)).attempts);
    out.push((await codes.attempt(other)).attempts, await codes.get(other), await codes.attempt(other));
    await codes.drop(second);
    out.push(await codes.get(second));
  }
  now.advance(1500);
  for (const [kind, codes] of stores) {
    const id = await codes.replace(`${base}4`, '555555');
    answers[kind].push(typeof id, await codes.get('0'.repeat(32)));
  }
  assert.deepEqual(answers.redis, answers.memory);
  assert.deepEqual(answers.memory.slice(0, 9), [null, '222222', null, 'full', 1, 2, null, null, null]);
});
