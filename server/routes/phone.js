'use strict';
const crypto = require('crypto');
const express = require('express');
const { body, fail, wrap } = require('../http/util');
const { NETWORK_ACCOUNTS } = require('../sample/data');
const { WindowCounter } = require('../http/limits/window-counter');

// E.164: "+" and up to 15 digits; fewer than 4 is no number anybody can be reached at.
const NUMBER = /^\+\d{4,15}$/;
const CODE_TTL_MS = 5 * 60 * 1000;
const MAX_ATTEMPTS = 5;

// Phone sign-in as an SMS service would do it, without the SMS: the code goes to the log
// and, for tests on loopback, to GET /_phone/sent. A right code becomes a web sign-in
// token of the phone network's account, which the client signs in with like any other.
//
// Six digits are a small space, so guesses are limited where they cannot be dodged: a
// fresh verification id costs a code request (limited per number and per source), and
// wrong codes are counted per source, per number and per account the code leads to,
// whichever id they were sent with. A refused guess is never compared.
module.exports = function phoneRoutes({ tokens, log, config, sourceOf, now }) {
  const router = express.Router();
  const pending = new Map(); // verification id -> { phone, code, expires, attempts, source }
  const idOfNumber = new Map(); // phone -> its one waiting verification id
  const counter = () => new WindowCounter({ windowMs: config.phoneWindowMs, now });
  const codes = { source: counter(), number: counter() };
  const failures = { source: counter(), number: counter(), account: counter() };

  function drop(id) {
    const entry = pending.get(id);
    if (!entry) return;
    pending.delete(id);
    if (idOfNumber.get(entry.phone) === id) idOfNumber.delete(entry.phone);
  }

  function sweep() {
    const at = now();
    for (const [id, entry] of pending) if (entry.expires < at) drop(id);
  }

  // 429 with the seconds until `key` of `counter` has room again.
  function tooMany(res, counter, key, line) {
    const seconds = Math.max(1, Math.ceil(counter.retryAfterMs(key) / 1000));
    log(`phone: ${line}`);
    res.set('Retry-After', String(seconds));
    return fail(res, 429, 'too many attempts, try again later');
  }

  router.post('/auth/phone/code', wrap((req, res) => {
    const phone = body(req).phone;
    if (typeof phone !== 'string' || !NUMBER.test(phone)) {
      log('phone: code refused: not a phone number');
      return fail(res, 400, 'phone must be "+" and 4 to 15 digits');
    }
    const source = sourceOf(req);
    if (codes.source.count(source) >= config.phoneCodesPerSource) return tooMany(res, codes.source, source, 'code refused: too many requests from this source');
    if (codes.number.count(phone) >= config.phoneCodesPerNumber) return tooMany(res, codes.number, phone, 'code refused: too many requests for this number');
    sweep();
    // A number has one code at a time: asking again replaces it, so the waiting codes are
    // bounded by the numbers asked for, which each source may ask only so often.
    if (idOfNumber.has(phone)) drop(idOfNumber.get(phone));
    if (pending.size >= config.phonePendingMax) return fail(res, 429, 'too many codes waiting');
    codes.source.add(source);
    codes.number.add(phone);
    const id = crypto.randomBytes(16).toString('hex');
    const code = String(crypto.randomInt(0, 1000000)).padStart(6, '0');
    pending.set(id, { phone, code, expires: now() + CODE_TTL_MS, attempts: 0 });
    idOfNumber.set(phone, id);
    log(`phone: code ${code} sent to ${phone}`);
    res.status(201).json({ verification_id: id });
  }));

  router.post('/auth/phone/verify', wrap((req, res) => {
    const b = body(req);
    const source = sourceOf(req);
    const account = NETWORK_ACCOUNTS.phone;
    // The source first, before the id is even looked up, so trying ids is guessing too.
    if (failures.source.count(source) >= config.phoneFailuresPerSource) return tooMany(res, failures.source, source, 'verification refused: too many wrong tries from this source');
    const entry = typeof b.verification_id === 'string' ? pending.get(b.verification_id) : undefined;
    if (!entry || entry.expires < now()) {
      failures.source.add(source);
      log('phone: verification refused: unknown or expired verification id');
      return fail(res, 401, 'unknown or expired verification');
    }
    if (failures.number.count(entry.phone) >= config.phoneFailuresPerNumber) return tooMany(res, failures.number, entry.phone, 'verification refused: too many wrong tries for this number');
    if (failures.account.count(account) >= config.phoneFailuresPerAccount) return tooMany(res, failures.account, account, 'verification refused: too many wrong tries for this account');
    const given = Buffer.from(String(b.verification_code === undefined ? '' : b.verification_code).trim());
    const expected = Buffer.from(entry.code);
    if (given.length !== expected.length || !crypto.timingSafeEqual(given, expected)) {
      entry.attempts += 1;
      if (entry.attempts >= MAX_ATTEMPTS) drop(b.verification_id);
      failures.source.add(source);
      failures.number.add(entry.phone);
      failures.account.add(account);
      log('phone: verification refused: wrong code');
      return fail(res, 401, 'wrong verification code');
    }
    drop(b.verification_id);
    log('phone: verified');
    res.json({ token: tokens.issue({ network: 'phone', username: account }) });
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
