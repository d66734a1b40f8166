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
    this.insert = db.prepare('INSERT INTO sessions (sid, peer_id, created_at, credential) VALUES (?, ?, ?, ?)');
    this.find = db.prepare('SELECT peer_id FROM sessions WHERE sid = ?');
    this.credentialOf = db.prepare('SELECT credential FROM sessions WHERE sid = ?');
    this.remove = db.prepare('DELETE FROM sessions WHERE sid = ?');
    this.forget = db.prepare('DELETE FROM credentials WHERE digest = ?');
  }

  // `credential` is the digest of the device credential the session was opened with, if
  // any, so signing out can revoke it.
  create(peerId, credential = null) {
    const sid = crypto.randomBytes(24).toString('base64url');
    this.insert.run(sid, peerId, this.now(), credential);
    return sid;
  }

  peerOf(sid) {
    if (typeof sid !== 'string' || sid.length === 0 || sid.length > 200) return null;
    const row = this.find.get(sid);
    return row ? row.peer_id : null;
  }

  end(sid) {
    const row = this.credentialOf.get(sid);
    if (row && row.credential) this.forget.run(row.credential);
    this.remove.run(sid);
  }

  middleware(peers) {
    return (req, res, next) => {
      const sid = parseCookies(req.headers.cookie)[COOKIE];
      const peerId = sid ? this.peerOf(sid) : null;
      if (peerId !== null) {
        req.sid = sid;
        req.user = peers.byId(peerId);
      }
      next();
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
