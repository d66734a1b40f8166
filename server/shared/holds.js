'use strict';
const { BoundedLog } = require('../socket/sink');

// Held events (socket/holds.js) kept in Redis, so an event held on one process reaches
// its addressee when that user joins on any: a list per pair (addressee, sender), its byte
// count, the bytes held in all and the set of senders per addressee, each set to expire
// with the newest event. A push checks every bound and records in one script.
const PUSH = `if redis.call('LLEN', KEYS[1]) >= tonumber(ARGV[3]) then return -1 end
local size = tonumber(ARGV[2])
local pair = tonumber(redis.call('GET', KEYS[2]) or '0')
local total = tonumber(redis.call('GET', KEYS[3]) or '0')
if pair + size > tonumber(ARGV[4]) or total + size > tonumber(ARGV[5]) then return -2 end
redis.call('RPUSH', KEYS[1], ARGV[1])
redis.call('INCRBY', KEYS[2], size)
redis.call('INCRBY', KEYS[3], size)
redis.call('SADD', KEYS[4], ARGV[7])
for i = 1, 4 do redis.call('PEXPIRE', KEYS[i], ARGV[6]) end
return 1`;

// Everything held for the pair, and its bytes given back.
const TAKE = `local items = redis.call('LRANGE', KEYS[1], 0, -1)
local pair = redis.call('GET', KEYS[2])
redis.call('DEL', KEYS[1], KEYS[2])
if pair then
  if tonumber(redis.call('DECRBY', KEYS[3], pair)) <= 0 then redis.call('DEL', KEYS[3]) end
end
redis.call('SREM', KEYS[4], ARGV[1])
return items`;

// The senders that still hold something for the addressee (ARGV[1] is the key prefix).
const SENDERS = `local out = {}
for _, from in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  if redis.call('EXISTS', ARGV[1] .. from) == 1 then table.insert(out, from)
  else redis.call('SREM', KEYS[1], from) end
end
return out`;

// Redis has no Infinity; a bound nobody reaches stands in for "none".
const NONE = Number.MAX_SAFE_INTEGER;

class RedisHolds {
  constructor({ shared, ms, max, pairBytes = Infinity, totalBytes = Infinity, log, now = Date.now }) {
    this.client = shared.client;
    Object.assign(this, { ms, max, log, now });
    this.pairBytes = Number.isFinite(pairBytes) ? pairBytes : NONE;
    this.totalBytes = Number.isFinite(totalBytes) ? totalBytes : NONE;
  }

  keys(to, from) { return [`held:${to}:${from}`, `held-bytes:${to}:${from}`, 'held-bytes', `held-from:${to}`]; }

  async push(to, from, item) {
    const size = BoundedLog.sizeOf(item.args) + item.event.length;
    const entry = JSON.stringify({ ...item, size, at: this.now() });
    const done = await this.client.eval(PUSH, {
      keys: this.keys(to, from),
      arguments: [entry, size, this.max, this.pairBytes, this.totalBytes, Math.max(1, this.ms), from].map(String),
    });
    if (done === -1) this.log('socket: held queue full, event dropped');
    if (done === -2) this.log('socket: held events over their byte bound, event dropped');
    return done === 1;
  }

  async take(to, from) {
    const texts = await this.client.eval(TAKE, { keys: this.keys(to, from), arguments: [String(from)] });
    const limit = this.now() - this.ms;
    const items = texts.map((t) => JSON.parse(t));
    const kept = items.filter((item) => item.at >= limit);
    if (kept.length < items.length) this.log(`socket: ${items.length - kept.length} held events expired and were dropped`);
    return kept;
  }

  async sendersFor(to) {
    const senders = await this.client.eval(SENDERS, { keys: [`held-from:${to}`], arguments: [`held:${to}:`] });
    return senders.map(Number);
  }

  // At most once a second per pair, across the processes.
  async shouldAnnounce(to, from) {
    return (await this.client.set(`held-announced:${to}:${from}`, '1', { PX: 1000, NX: true })) === 'OK';
  }

  close() {}
}

module.exports = { RedisHolds };
