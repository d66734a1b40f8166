'use strict';
const crypto = require('crypto');

const COOKIE = 'connect.sid';

function parseCookies(header) {
  const out = {};
  if (typeof header !== 'string') return out;
  for (const part of header.split(';')) {
    const eq = part.indexOf('=');
    if (eq < 1) continue;
    const key = part.slice(0, eq).trim();
    let value = part.slice(eq + 1).trim();
    try { value = decodeURIComponent(value); } catch { continue; }
    if (!(key in out)) out[key] = value;
  }
  return out;
}

// Sessions live in the store so a restarted server keeps its users signed in.
class Sessions {
  // now: the clock of session times (the guest expiry compares with it).
  constructor(db, now = Date.now) {
    this.db = db;
    this.now = now;
  }

  // `credential` is the digest of the device credential the session was opened with, if
  // any, so signing out can revoke it.
  async create(peerId, credential = null) {
    const sid = crypto.randomBytes(24).toString('base64url');
    await this.db.run('INSERT INTO sessions (sid, peer_id, created_at, credential) VALUES (?, ?, ?, ?)', [sid, peerId, this.now(), credential]);
    return sid;
  }

  async peerOf(sid) {
    if (typeof sid !== 'string' || sid.length === 0 || sid.length > 200) return null;
    const row = await this.db.get('SELECT peer_id FROM sessions WHERE sid = ?', [sid]);
    return row ? row.peer_id : null;
  }

  // The session and the device credential it was opened with go together.
  async end(sid) {
    await this.db.transaction(async (tx) => {
      const row = await tx.get('DELETE FROM sessions WHERE sid = ? RETURNING credential', [sid]);
      if (row && row.credential) await tx.run('DELETE FROM credentials WHERE digest = ?', [row.credential]);
    });
  }

  // The peer record of a live session, or null: one statement, as every request asks.
  async userOf(sid) {
    if (typeof sid !== 'string' || sid.length === 0 || sid.length > 200) return null;
    return (await this.db.get('SELECT p.* FROM sessions s JOIN peers p ON p.id = s.peer_id WHERE s.sid = ?', [sid])) || null;
  }

  middleware() {
    return (req, res, next) => {
      const sid = parseCookies(req.headers.cookie)[COOKIE];
      if (!sid) return next();
      this.userOf(sid).then((user) => {
        if (user) {
          req.sid = sid;
          req.user = user;
        }
      }).then(() => next(), next);
    };
  }
}

function setSessionCookie(res, sid) {
  res.cookie(COOKIE, sid, { httpOnly: true, sameSite: 'lax', path: '/' });
}

function clearSessionCookie(res) {
  res.clearCookie(COOKIE, { path: '/' });
}

function requireSession(req, res, next) {
  if (!req.user) return res.status(401).json({ error: 'not signed in' });
  next();
}

module.exports = { Sessions, requireSession, setSessionCookie, clearSessionCookie, parseCookies, COOKIE };
