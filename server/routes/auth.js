'use strict';
const express = require('express');
const { ownView, pickEditable } = require('../db/peers');
const { setSessionCookie, clearSessionCookie, requireSession } = require('../http/session');
const { body, intId, fail, wrap } = require('../http/util');
const { NETWORK_ACCOUNTS } = require('../sample/data');
const { Credentials } = require('../http/credentials');
const { recordSignIn } = require('./sinks');
const { PasswordAttempts } = require('../http/limits/password-attempts');

const NETWORKS = ['apple', 'google', 'facebook', 'phone', 'anonymous'];

function isAnonymous(b) {
  return b.anonymous === true || b.network === 'anonymous' || b.source === 'anonymous';
}

module.exports = function authRoutes({ peers, sessions, tokens, hub, log, db, config, recordings, sourceOf, counter }) {
  const router = express.Router();
  const credentials = new Credentials(db);
  const passwords = new PasswordAttempts({
    windowMs: config.passwordWindowMs, accountMemoryMs: config.passwordAccountMemoryMs, perSource: config.passwordSourceFailures,
    freeFailures: config.passwordFreeFailures, accountRate: config.passwordAccountRate,
    sourceShare: config.passwordAccountSourceShare, counter,
  });
  const guestsMade = counter('guests.source', config.guestWindowMs);

  // A refusal the caller may retry later: 429 with Retry-After in seconds.
  function later(retryAfterMs, error) {
    return { refused: { status: 429, error, retryAfter: Math.max(1, Math.ceil(retryAfterMs / 1000)) } };
  }

  // A fresh guest, as many per source and window as the limit allows.
  async function guest(source) {
    if (!(await guestsMade.take(source, config.guestsPerSource))) {
      log('auth: anonymous sign-in refused: too many guests from this source');
      return later(await guestsMade.retryAfterMs(source), 'too many guest accounts from this address, try again later');
    }
    return { peer: await peers.createGuest() };
  }

  async function withPassword(username, password, source) {
    const ticket = await passwords.begin(username, source);
    if (ticket.refused) {
      log(`auth: password sign-in refused: too many failed tries ${ticket.refused === 'source' ? 'from this source' : 'for this account'}`);
      return later(ticket.retryAfterMs, 'too many failed sign-ins, try again later');
    }
    const peer = await peers.verify(username, password);
    await passwords.end(ticket, peer !== null);
    return { peer };
  }

  // The peer a sign-in request names: a fresh web token (sent as the password), the
  // device credential such a token became, a user name with its password, or an explicit
  // anonymous sign-in that makes a fresh guest.
  async function signInPeer(b, source) {
    const grant = await tokens.redeem(b.password);
    if (grant) {
      const made = grant.network === 'anonymous' ? await guest(source) : { peer: await peers.byUsername(grant.username) };
      return made.peer ? { peer: made.peer, credential: await credentials.bind(b.password, made.peer.id) } : made;
    }
    const known = await credentials.check(b.password);
    if (known) return { peer: await peers.byId(known.peerId), credential: known.digest };
    if (typeof b.username === 'string' && b.username !== '' && typeof b.password === 'string' && b.password !== '') {
      return withPassword(b.username, b.password, source);
    }
    if (isAnonymous(b)) return await guest(source);
    return null;
  }

  let held = 0;
  // Answers a refused try after the configured delay; past 1000 waiting, at once.
  function refuse(res, refused) {
    res.set('Retry-After', String(refused.retryAfter));
    if (!config.passwordRefusalDelayMs || held >= 1000) return fail(res, refused.status, refused.error);
    held += 1;
    setTimeout(() => {
      held -= 1;
      fail(res, refused.status, refused.error);
    }, config.passwordRefusalDelayMs);
  }

  async function signIn(req, res) {
    recordSignIn(recordings, body(req));
    const { peer, credential, refused } = (await signInPeer(body(req), sourceOf(req))) || {};
    if (refused) return refuse(res, refused);
    if (!peer) {
      log('auth: sign-in refused');
      return fail(res, 401, 'invalid credentials');
    }
    const sid = await sessions.create(peer.id, credential || null);
    setSessionCookie(res, sid);
    log('auth: signed in');
    res.json(ownView(peer, { 'connect.sid': sid, npeers: hub.roomSize(peer.id) }));
  }
  router.post('/auth', wrap(signIn));

  // A record that still has its id saves with PUT; without a live session (a restarted
  // server, a signed-out user) that is a new sign-in with the credentials it carries.
  router.put('/auth/:id', wrap((req, res, next) => (req.user ? next() : signIn(req, res))), wrap(async (req, res) => {
    const id = intId(req.params.id);
    if (id !== req.user.id) return fail(res, 403, 'not your record');
    const { changes, error } = pickEditable(body(req), ['name', 'email', 'lang', 'tz', 'country', 'city', 'message', 'aboutme', 'birthday']);
    if (error) return fail(res, 400, error);
    const peer = await peers.update(id, changes);
    res.json(ownView(peer, { 'connect.sid': req.sid }));
  }));

  async function signOut(req, res) {
    if (req.params.id !== undefined && intId(req.params.id) !== req.user.id) return fail(res, 403, 'not your record');
    await sessions.end(req.sid);
    hub.endSession(req.sid);
    clearSessionCookie(res);
    log('auth: signed out');
    res.json({});
  }
  router.delete('/auth/:id', requireSession, wrap(signOut));
  router.delete('/auth', requireSession, wrap(signOut));

  // A non-browser way to the same tokens the web sign-in page hands out.
  router.post('/auth/web-token', wrap(async (req, res) => {
    if (!config.webSignIn) return fail(res, 404, 'not found');
    const network = body(req).network;
    if (!NETWORKS.includes(network)) return fail(res, 400, 'unknown network');
    const grant = network === 'anonymous' ? { network } : { network, username: NETWORK_ACCOUNTS[network] };
    res.json({ token: await tokens.issue(grant), network, account: grant.username || 'anonymous' });
  }));

  return router;
};
