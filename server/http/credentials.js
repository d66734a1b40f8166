'use strict';
const crypto = require('crypto');

// A redeemed web sign-in token becomes the device credential of that peer: the client
// keeps it as its password and signs in with it again at the next start. Only its digest
// is stored; signing out revokes it.
class Credentials {
  constructor(db) { this.db = db; }

  static digest(token) { return crypto.createHash('sha256').update(token).digest('hex'); }

  async bind(token, peerId) {
    const digest = Credentials.digest(token);
    await this.db.run(`INSERT INTO credentials (digest, peer_id, created_at) VALUES (?, ?, ?)
      ON CONFLICT (digest) DO UPDATE SET peer_id = excluded.peer_id, created_at = excluded.created_at`, [digest, peerId, Date.now()]);
    return digest;
  }

  // Resolves with { peerId, digest } for a known credential, else null.
  async check(token) {
    if (typeof token !== 'string' || token.length < 20 || token.length > 200) return null;
    const digest = Credentials.digest(token);
    const row = await this.db.get('SELECT peer_id FROM credentials WHERE digest = ?', [digest]);
    return row ? { peerId: row.peer_id, digest } : null;
  }
}

module.exports = { Credentials };
