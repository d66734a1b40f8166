'use strict';
const express = require('express');
const { publicView, ownView, pickEditable } = require('../db/peers');
const { body, intId, fail, wrap } = require('../http/util');

const OWN_FIELDS = ['status', 'name', 'message', 'aboutme', 'lang', 'tz', 'country', 'city', 'birthday', 'category',
  'ansafone', 'notification', 'latitude', 'longitude'];

module.exports = function peerRoutes({ peers, messages, hub, config }) {
  const router = express.Router();

  async function view(req, peer) {
    const extra = { messages: await peers.messageCount(peer.id), npeers: hub.roomSize(peer.id) };
    return peer.id === req.user.id ? ownView(peer, extra) : publicView(peer, extra);
  }

  // Chat messages over HTTP take the same road as "setMessageES".
  router.post('/peers/message', wrap(async (req, res) => {
    const b = body(req);
    const resId = intId(b.res_id);
    if (!resId) return fail(res, 400, 'res_id must name a peer');
    const result = await hub.postMessage(req.user.id, resId, b);
    if (result.error) return fail(res, result.error === 'unknown peer' ? 404 : 400, result.error);
    res.status(201).json(result.message);
  }));

  router.get('/peers/message/:id', wrap(async (req, res) => {
    const message = await messages.byId(req.params.id);
    if (!message) return fail(res, 404, 'no such message');
    const mine = message.author_id === req.user.id || message.res_id === req.user.id;
    if (message.is_internal && !mine) return fail(res, 403, 'not your message');
    res.json(message);
  }));

  router.get('/peers/:id', wrap(async (req, res) => {
    const peer = await peers.byId(intId(req.params.id));
    if (!peer) return fail(res, 404, 'no such peer');
    res.json(await view(req, peer));
  }));

  // The conversation between the signed-in user and that peer, oldest first.
  router.get('/peers/:id/messages', wrap(async (req, res) => {
    const peer = await peers.byId(intId(req.params.id));
    if (!peer) return fail(res, 404, 'no such peer');
    res.json(await messages.conversation(req.user.id, peer.id, config.maxChatMessages));
  }));

  async function update(req, res) {
    const id = intId(req.params.id);
    const before = await peers.byId(id);
    if (!before) return fail(res, 404, 'no such peer');
    if (id !== req.user.id) return fail(res, 403, 'not your record');
    const { changes, error } = pickEditable(body(req), OWN_FIELDS);
    if (error) return fail(res, 400, error);
    if (changes.category !== undefined && !(await peers.categoryAllowed(changes.category))) return fail(res, 400, 'unknown category');
    const peer = await peers.update(id, changes);
    if (changes.status !== undefined && changes.status !== before.status) hub.statusChanged(id, { status: peer.status });
    res.json(await view(req, peer));
  }
  router.patch('/peers/:id', wrap(update));
  router.put('/peers/:id', wrap(update));

  return router;
};
