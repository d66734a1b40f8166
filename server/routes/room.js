'use strict';
const express = require('express');
const { body, intId, fail, wrap } = require('../http/util');

const TYPES = ['like', 'dislike', 'photo', 'list'];
const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;
const PNG = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

// What a room plays and what happens in it: promotional items, reactions and transfers.
module.exports = function roomRoutes({ db, peers, hub, config, log, counter, mediaCheck }) {
  const router = express.Router();
  // A promotional item plays when its media exist: attachment "publicity.<id>" of its owner.
  const HAS_MEDIA = `EXISTS (SELECT 1 FROM attachments a WHERE a.res_model = 'res.partner' AND a.res_id = p.owner_id
    AND a.name = 'publicity.' || p.id)`;
  const promoted = (owner) => db.get(`SELECT 1 AS found FROM publicities p WHERE p.owner_id = ? AND ${HAS_MEDIA}`, [owner]);
  // A photo reaction's picture as bytes, or why its text is no PNG at all. Everybody in
  // the room decodes it, so it is decoded here first (the costly part, done once the
  // sender may react at all).
  function photoBytes(image) {
    if (image === '' || !BASE64.test(image)) return { problem: 'not base64' };
    const bytes = Buffer.from(image, 'base64');
    if (bytes.length < 8 || !bytes.subarray(0, 8).equals(PNG)) return { problem: 'not a PNG' };
    return { bytes };
  }
  const reactions = counter('reactions.user', config.reactionWindowMs);

  // Reactions go to a whole room, so only somebody in a room sends them: a user with a
  // live socket on some channel namespace, about a peer of a room it is in or the owner
  // of a promotional item (those play in every room), and only so many per window.
  async function reactionRefusal(user, resId) {
    if (!hub.online(user)) return { status: 403, error: 'join a channel before reacting' };
    if (!hub.shares(user, resId) && !(await promoted(resId))) return { status: 403, error: 'res_id is not in a room you are in' };
    if (!(await reactions.take(user, config.reactionsPerWindow))) return { status: 429, error: 'too many reactions, wait a moment' };
    return null;
  }

  // Items whose media exist; the item id is the promotional item's id, so the client
  // finds the media as attachment "publicity.<id>" of the owner.
  router.get('/room/channel/publicities', wrap(async (req, res) => {
    const partner = intId(req.query.partner || req.query.res_id);
    const playable = await db.all(`SELECT p.id, p.owner_id FROM publicities p WHERE ${HAS_MEDIA}
      ORDER BY p.priority DESC, p.id ASC LIMIT 200`);
    const rows = playable.filter((r) => !partner || r.owner_id === partner);
    res.json(rows.map((r) => ({ id: r.id, publicity: r.id, partner: r.owner_id, status: 'start', path: '', origin: '' })));
  }));

  router.post('/room/channel/animation', wrap(async (req, res) => {
    const b = body(req);
    const type = b.type === undefined ? 'like' : b.type;
    if (!TYPES.includes(type)) return fail(res, 400, 'unknown animation type');
    const resId = intId(b.res_id);
    if (!resId || !(await peers.byId(resId))) return fail(res, 404, 'res_id must name a peer');
    const comment = b.comment === undefined || b.comment === null ? '' : b.comment;
    if (typeof comment !== 'string' || comment.length > 500) return fail(res, 400, 'comment must be text');
    const image = type === 'photo' && typeof b.image === 'string' ? b.image.replace(/^data:image\/png;base64,/, '') : '';
    const badPhoto = (problem) => {
      log(`room: photo from user ${req.user.id} refused: ${problem}`);
      return fail(res, 400, `image must be a base64 PNG: ${problem}`);
    };
    const photo = type === 'photo' ? photoBytes(image) : null;
    if (photo && photo.problem) return badPhoto(photo.problem);
    const refusal = await reactionRefusal(req.user.id, resId);
    if (refusal) {
      log(`room: ${type} from user ${req.user.id} refused: ${refusal.error}`);
      if (refusal.status === 429) res.set('Retry-After', String(Math.max(1, Math.ceil((await reactions.retryAfterMs(req.user.id)) / 1000))));
      return fail(res, refusal.status, refusal.error);
    }
    if (photo && config.photoChecks) {
      const problem = await mediaCheck.picture(photo.bytes, 'image/png', config.photoMaxSide);
      if (problem) return badPhoto(problem);
    }
    let value;
    if (type === 'like' || type === 'dislike') {
      const column = type === 'like' ? 'likes' : 'dislikes';
      const row = await db.get(`UPDATE peers SET ${column} = ${column} + 1 WHERE id = ? RETURNING ${column} AS n`, [resId]);
      // Gone since it was looked up.
      if (!row) return fail(res, 404, 'res_id must name a peer');
      value = row.n;
    } else if (type === 'list') value = comment;
    else value = image;
    const animation = { author_id: req.user.id, res_id: resId, type, value, comment };
    if (!hub.animation(resId, animation)) return fail(res, 413, 'animation too large to relay');
    res.status(201).json(animation);
  }));

  router.post('/room/channel/transfer', wrap(async (req, res) => {
    const b = body(req);
    const rel = intId(b.partner_rel);
    if (!rel || !(await peers.byId(rel))) return fail(res, 404, 'partner_rel must name a peer');
    if (rel === req.user.id) return fail(res, 400, 'a transfer to yourself is refused');
    const coins = b.coins === undefined ? 1 : Number(b.coins);
    if (!Number.isSafeInteger(coins) || coins < 1 || coins > 1e6) return fail(res, 400, 'coins must be a positive whole number');
    const comment = b.comment === undefined || b.comment === null ? '' : b.comment;
    if (typeof comment !== 'string' || comment.length > 500) return fail(res, 400, 'comment must be text');
    // The payer is always the signed-in user, whatever the body says.
    const row = await db.get(`INSERT INTO transfers (partner_id, partner_rel, coins, shortcut, comment)
      VALUES (?, ?, ?, ?, ?) RETURNING *`, [req.user.id, rel, coins, b.shortcut === true ? 1 : 0, comment]);
    res.status(201).json({ ...row, shortcut: !!row.shortcut, select: false });
  }));

  return router;
};
