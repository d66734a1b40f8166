'use strict';
const crypto = require('crypto');

// The phone codes waiting to be verified: a number has one at a time (asking again
// replaces it), each expires after `ttlMs` and goes after `maxAttempts` wrong tries, and
// at most `max` wait in all. Entries are { phone, code, expires, attempts }; a try counts
// before its code is compared (`attempt`), so parallel tries cannot pass the bound. Kept in
// memory, or in Redis (below) when several processes answer one deployment: the code
// asked of one must verify on another.
class MemoryPhoneCodes {
  constructor({ ttlMs, max, maxAttempts, now = Date.now }) {
    Object.assign(this, { ttlMs, max, maxAttempts, now });
    this.pending = new Map(); // verification id -> entry
    this.idOfNumber = new Map(); // phone -> its one waiting verification id
  }

  // The new verification id, or null when too many codes wait.
  async replace(phone, code) {
    this.sweep();
    if (this.idOfNumber.has(phone)) this.drop(this.idOfNumber.get(phone));
    if (this.pending.size >= this.max) return null;
    const id = crypto.randomBytes(16).toString('hex');
    this.pending.set(id, { phone, code, expires: this.now() + this.ttlMs, attempts: 0 });
    this.idOfNumber.set(phone, id);
    return id;
  }

  async get(id) {
    const entry = typeof id === 'string' ? this.pending.get(id) : undefined;
    return entry && entry.expires >= this.now() ? entry : null;
  }

  // The entry to compare a try with, counted; the last allowed try takes it away.
  async attempt(id) {
    const entry = await this.get(id);
    if (!entry) return null;
    if (++entry.attempts >= this.maxAttempts) this.drop(id);
    return entry;
  }

  async drop(id) {
    const entry = this.pending.get(id);
    if (!entry) return;
    this.pending.delete(id);
    if (this.idOfNumber.get(entry.phone) === id) this.idOfNumber.delete(entry.phone);
  }

  sweep() {
    const at = this.now();
    for (const [id, entry] of this.pending) if (entry.expires < at) this.drop(id);
  }
}

// KEYS: the number's key, the set of waiting ids, the new entry's key. ARGV: now, the new
// id, the entry (JSON), ttl, max, the id prefix. Replaces the number's waiting code, or
// answers 0 when `max` codes wait.
const REPLACE = `redis.call('ZREMRANGEBYSCORE', KEYS[2], '-inf', ARGV[1])
local old = redis.call('GET', KEYS[1])
if old then
  redis.call('DEL', ARGV[6] .. old)
  redis.call('ZREM', KEYS[2], old)
end
if redis.call('ZCARD', KEYS[2]) >= tonumber(ARGV[5]) then return 0 end
redis.call('SET', KEYS[3], ARGV[3], 'PX', ARGV[4])
redis.call('SET', KEYS[1], ARGV[2], 'PX', ARGV[4])
redis.call('ZADD', KEYS[2], tonumber(ARGV[1]) + tonumber(ARGV[4]), ARGV[2])
return 1`;

// KEYS: the entry's key. ARGV: max attempts. Counts a try and answers the entry; the
// last one deletes it.
const ATTEMPT = `local text = redis.call('GET', KEYS[1])
if not text then return nil end
local entry = cjson.decode(text)
entry.attempts = entry.attempts + 1
text = cjson.encode(entry)
if entry.attempts >= tonumber(ARGV[1]) then
  redis.call('DEL', KEYS[1])
else
  redis.call('SET', KEYS[1], text, 'KEEPTTL')
end
return text`;

class RedisPhoneCodes {
  constructor({ shared, ttlMs, max, maxAttempts, now = Date.now }) {
    Object.assign(this, { ttlMs, max, maxAttempts, now });
    this.client = shared.client;
  }

  async replace(phone, code) {
    const id = crypto.randomBytes(16).toString('hex');
    const entry = JSON.stringify({ phone, code, expires: this.now() + this.ttlMs, attempts: 0 });
    const done = await this.client.eval(REPLACE, {
      keys: [`phone:number:${phone}`, 'phone:waiting', `phone:code:${id}`],
      arguments: [String(this.now()), id, entry, String(this.ttlMs), String(this.max), 'phone:code:'],
    });
    return done === 1 ? id : null;
  }

  async get(id) {
    if (!this.valid(id)) return null;
    const text = await this.client.get(`phone:code:${id}`);
    const entry = text ? JSON.parse(text) : null;
    return entry && entry.expires >= this.now() ? entry : null;
  }

  async attempt(id) {
    if (!this.valid(id)) return null;
    const text = await this.client.eval(ATTEMPT, { keys: [`phone:code:${id}`], arguments: [String(this.maxAttempts)] });
    const entry = text ? JSON.parse(text) : null;
    return entry && entry.expires >= this.now() ? entry : null;
  }

  valid(id) { return typeof id === 'string' && /^[0-9a-f]{32}$/.test(id); }

  async drop(id) {
    if (!this.valid(id)) return;
    const text = await this.client.getDel(`phone:code:${id}`);
    if (!text) return;
    const { phone } = JSON.parse(text);
    // The number's pointer goes only if it still names this code.
    await this.client.eval(`if redis.call('GET', KEYS[1]) == ARGV[1] then redis.call('DEL', KEYS[1]) end
redis.call('ZREM', KEYS[2], ARGV[1])`, { keys: [`phone:number:${phone}`, 'phone:waiting'], arguments: [id] });
  }
}

function phoneCodes(shared, options) {
  return shared ? new RedisPhoneCodes({ shared, ...options }) : new MemoryPhoneCodes(options);
}

module.exports = { phoneCodes, MemoryPhoneCodes, RedisPhoneCodes };
