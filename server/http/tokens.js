'use strict';
const crypto = require('crypto');

// Web sign-in tokens: random, single-use, short-lived, URL-safe without "=" padding (the
// client's command line drops any token that carries "=").
class WebTokens {
  // now: the clock, in milliseconds (tests move it by hand).
  constructor(ttlMs, now = Date.now) {
    this.ttlMs = ttlMs;
    this.now = now;
    this.tokens = new Map();
  }

  issue(grant) {
    this.sweep();
    const token = crypto.randomBytes(24).toString('base64url');
    this.tokens.set(token, { grant, expires: this.now() + this.ttlMs });
    return token;
  }

  redeem(token) {
    if (typeof token !== 'string' || !this.tokens.has(token)) return null;
    const entry = this.tokens.get(token);
    this.tokens.delete(token);
    return entry.expires >= this.now() ? entry.grant : null;
  }

  sweep() {
    const now = this.now();
    for (const [token, entry] of this.tokens) if (entry.expires < now) this.tokens.delete(token);
  }
}

module.exports = { WebTokens };
