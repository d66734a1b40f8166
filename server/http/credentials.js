'use strict';
const crypto = require('crypto');

// A redeemed web sign-in token becomes the device credential of that peer: the client
// keeps it as its password and signs in with it again at the next start. Only its digest
// is stored; signing out revokes it.
class Credentials {
  constructor(db) {
    this.insert = db.prepare('INSERT OR REPLACE INTO credentials (digest, peer_id, created_at) VALUES (?, ?, ?)');
    this.find = db.prepare('SELECT peer_id FROM credentials WHERE digest = ?');
  }

  static digest(token) { return crypto.createHash('sha256').update(token).digest('hex'); }

  bind(token, peerId) {
    const digest = Credentials.digest(token);
    this.insert.run(digest, peerId, Date.now());
    return digest;
  }

  // Returns { peerId, digest } for a known credential, else null.
  check(token) {
    if (typeof token !== 'string' || token.length < 20 || token.length > 200) return null;
    const digest = Credentials.digest(token);
    const row = this.find.get(digest);
    return row ? { peerId: row.peer_id, digest } : null;
  }
}

module.exports = { Credentials };
