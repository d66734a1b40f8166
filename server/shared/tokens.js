'use strict';
const crypto = require('crypto');

// The web sign-in tokens of http/tokens.js kept in Redis, so a token issued by one
// process is redeemed on any: each is a key that expires with the token, and redeeming
// reads and deletes it in one command (single use holds across processes).
class RedisWebTokens {
  constructor(shared, ttlMs, now = Date.now) {
    this.client = shared.client;
    this.ttlMs = ttlMs;
    this.now = now;
  }

  async issue(grant) {
    const token = crypto.randomBytes(24).toString('base64url');
    const entry = JSON.stringify({ grant, expires: this.now() + this.ttlMs });
    await this.client.set(`token:${token}`, entry, { PX: Math.max(1, this.ttlMs) });
    return token;
  }

  async redeem(token) {
    if (typeof token !== 'string' || token === '' || token.length > 200) return null;
    const text = await this.client.getDel(`token:${token}`);
    if (!text) return null;
    const entry = JSON.parse(text);
    return entry.expires >= this.now() ? entry.grant : null;
  }
}

module.exports = { RedisWebTokens };
