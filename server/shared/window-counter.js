'use strict';

// The sliding-window counter of http/limits/window-counter.js kept in Redis, so every
// process counts one key alike: a sorted set per key, one member per event scored by its
// time, trimmed to the window and set to expire with it. Each operation is one script,
// so a check and its record cannot interleave with another process's. Times come from the
// caller's clock (the processes of one deployment share the machine's, or NTP's).
const TRIM = `local since = tonumber(ARGV[1]) - tonumber(ARGV[2])
redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', since)`;

// ARGV: now, windowMs, limit, n, cap, unique prefix. 1 when recorded, 0 when over.
const TAKE = `${TRIM}
local count = redis.call('ZCARD', KEYS[1])
local n = tonumber(ARGV[4])
if count + n > tonumber(ARGV[3]) then return 0 end
for i = 1, n do
  if count + i > tonumber(ARGV[5]) then break end
  redis.call('ZADD', KEYS[1], ARGV[1], ARGV[6] .. ':' .. i)
end
redis.call('PEXPIRE', KEYS[1], ARGV[2])
return 1`;

// ARGV: now, windowMs, n, cap, unique prefix. The new count.
const ADD = `${TRIM}
local count = redis.call('ZCARD', KEYS[1])
for i = 1, tonumber(ARGV[3]) do
  if count + i > tonumber(ARGV[4]) then break end
  redis.call('ZADD', KEYS[1], ARGV[1], ARGV[5] .. ':' .. i)
end
redis.call('PEXPIRE', KEYS[1], ARGV[2])
return redis.call('ZCARD', KEYS[1])`;

// ARGV: now, windowMs, n. Takes back the newest n.
const GIVE = `${TRIM}
redis.call('ZPOPMAX', KEYS[1], ARGV[3])
return redis.call('ZCARD', KEYS[1])`;

class RedisWindowCounter {
  // shared: the connections of shared/connect.js; name: what the counter limits (its keys
  // are "limit:<name>:<key>").
  constructor({ shared, name, windowMs, now = Date.now, cap = 1000 }) {
    this.client = shared.client;
    this.node = shared.node;
    this.prefix = `limit:${name}:`;
    this.windowMs = windowMs;
    this.now = now;
    this.cap = cap;
    this.sequence = 0;
  }

  unique() { return `${this.node}:${++this.sequence}`; }

  run(script, key, args) {
    return this.client.eval(script, { keys: [this.prefix + key], arguments: args.map(String) });
  }

  async count(key) {
    const since = this.now() - this.windowMs;
    return this.client.zCount(this.prefix + key, `(${since}`, '+inf');
  }

  async take(key, limit, n = 1) {
    return (await this.run(TAKE, key, [this.now(), this.windowMs, limit, n, this.cap, this.unique()])) === 1;
  }

  async add(key, n = 1) {
    return this.run(ADD, key, [this.now(), this.windowMs, n, this.cap, this.unique()]);
  }

  async give(key, n = 1) {
    await this.run(GIVE, key, [this.now(), this.windowMs, n]);
  }

  async retryAfterMs(key) {
    const now = this.now();
    const oldest = await this.client.zRangeByScoreWithScores(this.prefix + key, `(${now - this.windowMs}`, '+inf', { LIMIT: { offset: 0, count: 1 } });
    return oldest.length ? Math.max(0, oldest[0].score + this.windowMs - now) : 0;
  }
}

module.exports = { RedisWindowCounter };
