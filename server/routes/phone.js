'use strict';
const crypto = require('crypto');
const express = require('express');
const { body, fail, wrap } = require('../http/util');
const { NETWORK_ACCOUNTS } = require('../sample/data');
const { phoneCodes } = require('../shared/phone-codes');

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
module.exports = function phoneRoutes({ tokens, log, config, sourceOf, now, counter, shared }) {
  const router = express.Router();
  const pending = phoneCodes(shared, { ttlMs: CODE_TTL_MS, max: config.phonePendingMax, maxAttempts: MAX_ATTEMPTS, now });
  const windowed = (name) => counter(`phone.${name}`, config.phoneWindowMs);
  const codes = { source: windowed('codes.source'), number: windowed('codes.number') };
  const failures = { source: windowed('failures.source'), number: windowed('failures.number'), account: windowed('failures.account') };

  // 429 with the seconds until `key` of `counter` has room again.
  async function tooMany(res, counter, key, line) {
    const seconds = Math.max(1, Math.ceil((await counter.retryAfterMs(key)) / 1000));
    log(`phone: ${line}`);
    res.set('Retry-After', String(seconds));
    return fail(res, 429, 'too many attempts, try again later');
  }

  router.post('/auth/phone/code', wrap(async (req, res) => {
    const phone = body(req).phone;
    if (typeof phone !== 'string' || !NUMBER.test(phone)) {
      log('phone: code refused: not a phone number');
      return fail(res, 400, 'phone must be "+" and 4 to 15 digits');
    }
    const source = sourceOf(req);
    // Each limit is taken before the work and given back when the request is refused
    // after all: a check and its record are one step, also for parallel requests on
    // several processes.
    if (!(await codes.source.take(source, config.phoneCodesPerSource))) return tooMany(res, codes.source, source, 'code refused: too many requests from this source');
    if (!(await codes.number.take(phone, config.phoneCodesPerNumber))) {
      await codes.source.give(source);
      return tooMany(res, codes.number, phone, 'code refused: too many requests for this number');
    }
    // A number has one code at a time: asking again replaces it, so the waiting codes are
    // bounded by the numbers asked for, which each source may ask only so often.
    const code = String(crypto.randomInt(0, 1000000)).padStart(6, '0');
    const id = await pending.replace(phone, code);
    if (id === null) {
      await codes.source.give(source);
      await codes.number.give(phone);
      return fail(res, 429, 'too many codes waiting');
    }
    log(`phone: code ${code} sent to ${phone}`);
    res.status(201).json({ verification_id: id });
  }));

  router.post('/auth/phone/verify', wrap(async (req, res) => {
    const b = body(req);
    const source = sourceOf(req);
    const account = NETWORK_ACCOUNTS.phone;
    // The source first, before the id is even looked up, so trying ids is guessing too.
    // A try counts as wrong from its start (so parallel ones cannot slip past the bound)
    // and is given back when it was refused or right.
    if (!(await failures.source.take(source, config.phoneFailuresPerSource))) return tooMany(res, failures.source, source, 'verification refused: too many wrong tries from this source');
    const known = await pending.get(b.verification_id);
    if (!known) {
      log('phone: verification refused: unknown or expired verification id');
      return fail(res, 401, 'unknown or expired verification');
    }
    if (!(await failures.number.take(known.phone, config.phoneFailuresPerNumber))) {
      await failures.source.give(source);
      return tooMany(res, failures.number, known.phone, 'verification refused: too many wrong tries for this number');
    }
    if (!(await failures.account.take(account, config.phoneFailuresPerAccount))) {
      await failures.source.give(source);
      await failures.number.give(known.phone);
      return tooMany(res, failures.account, account, 'verification refused: too many wrong tries for this account');
    }
    // Counted against the code itself too; its last allowed try takes it away.
    const entry = await pending.attempt(b.verification_id);
    const given = Buffer.from(String(b.verification_code === undefined ? '' : b.verification_code).trim());
    const expected = Buffer.from(entry ? entry.code : '');
    if (!entry || given.length !== expected.length || !crypto.timingSafeEqual(given, expected)) {
      log(entry ? 'phone: verification refused: wrong code' : 'phone: verification refused: unknown or expired verification id');
      return fail(res, 401, entry ? 'wrong verification code' : 'unknown or expired verification');
    }
    await failures.source.give(source);
    await failures.number.give(entry.phone);
    await failures.account.give(account);
    await pending.drop(b.verification_id);
    log('phone: verified');
    res.json({ token: await tokens.issue({ network: 'phone', username: account }) });
  }));

  // What an SMS would have carried, for tests on loopback only.
  router.get('/_phone/sent', wrap(async (req, res) => {
    if (!config.sinks) return fail(res, 404, 'not found');
    const entry = await pending.get(String(req.query.verification_id || ''));
    if (!entry) return fail(res, 404, 'no such verification');
    res.json({ phone: entry.phone, code: entry.code });
  }));

  return router;
};
