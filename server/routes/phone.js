'use strict';
const crypto = require('crypto');
const express = require('express');
const { body, fail, wrap } = require('../http/util');
const { NETWORK_ACCOUNTS } = require('../sample/data');

// E.164: "+" and up to 15 digits; fewer than 4 is no number anybody can be reached at.
const NUMBER = /^\+\d{4,15}$/;
const CODE_TTL_MS = 5 * 60 * 1000;
const MAX_ATTEMPTS = 5;
const MAX_PENDING = 1000;

// Phone sign-in as an SMS service would do it, without the SMS: the code goes to the log
// and, for tests on loopback, to GET /_phone/sent. A right code becomes a web sign-in
// token of the phone network's account, which the client signs in with like any other.
module.exports = function phoneRoutes({ tokens, log, config }) {
  const router = express.Router();
  const pending = new Map(); // verification id -> { phone, code, expires, attempts }

  function sweep() {
    const now = Date.now();
    for (const [id, entry] of pending) if (entry.expires < now) pending.delete(id);
  }

  router.post('/auth/phone/code', wrap((req, res) => {
    const phone = body(req).phone;
    if (typeof phone !== 'string' || !NUMBER.test(phone)) {
      log('phone: code refused: not a phone number');
      return fail(res, 400, 'phone must be "+" and 4 to 15 digits');
    }
    sweep();
    if (pending.size >= MAX_PENDING) return fail(res, 429, 'too many codes waiting');
    const id = crypto.randomBytes(16).toString('hex');
    const code = String(crypto.randomInt(0, 1000000)).padStart(6, '0');
    pending.set(id, { phone, code, expires: Date.now() + CODE_TTL_MS, attempts: 0 });
    log(`phone: code ${code} sent to ${phone}`);
    res.status(201).json({ verification_id: id });
  }));

  router.post('/auth/phone/verify', wrap((req, res) => {
    const b = body(req);
    const entry = typeof b.verification_id === 'string' ? pending.get(b.verification_id) : undefined;
    if (!entry || entry.expires < Date.now()) {
      log('phone: verification refused: unknown or expired verification id');
      return fail(res, 401, 'unknown or expired verification');
    }
    const given = Buffer.from(String(b.verification_code === undefined ? '' : b.verification_code).trim());
    const expected = Buffer.from(entry.code);
    if (given.length !== expected.length || !crypto.timingSafeEqual(given, expected)) {
      entry.attempts += 1;
      if (entry.attempts >= MAX_ATTEMPTS) pending.delete(b.verification_id);
      log('phone: verification refused: wrong code');
      return fail(res, 401, 'wrong verification code');
    }
    pending.delete(b.verification_id);
    log('phone: verified');
    res.json({ token: tokens.issue({ network: 'phone', username: NETWORK_ACCOUNTS.phone }) });
  }));

  // What an SMS would have carried, for tests on loopback only.
  router.get('/_phone/sent', (req, res) => {
    if (!config.sinks) return fail(res, 404, 'not found');
    const entry = pending.get(String(req.query.verification_id || ''));
    if (!entry) return fail(res, 404, 'no such verification');
    res.json({ phone: entry.phone, code: entry.code });
  });

  return router;
};
