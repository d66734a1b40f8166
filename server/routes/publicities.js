'use strict';
const express = require('express');
const { body, intId, fail, wrap } = require('../http/util');
const { positionError } = require('../db/peers');

// The signed-in user's own promotional items with their tags and priority.
module.exports = function publicityRoutes({ db, attachments }) {
  const router = express.Router();
  const byId = (id) => db.get('SELECT * FROM publicities WHERE id = ?', [id]);

  // The tags in the order they were given (the store's insertion order).
  const view = async (p) => ({
    id: p.id, priority: p.priority, latitude: p.latitude, longitude: p.longitude,
    tags: (await db.all('SELECT tag_id FROM publicity_tags WHERE publicity_id = ? ORDER BY rowid', [p.id])).map((t) => t.tag_id),
    comment: p.comment, attachment: p.attachment,
  });

  // Reads the given fields over the current ones; a wrong type is refused, not coerced.
  async function read(b, current) {
    const out = { ...current };
    if (b.priority !== undefined) {
      if (!Number.isSafeInteger(b.priority)) return { error: 'priority must be a whole number' };
      out.priority = b.priority;
    }
    for (const key of ['latitude', 'longitude']) {
      if (b[key] === undefined) continue;
      if (positionError(key, b[key])) return { error: positionError(key, b[key]) };
      out[key] = b[key];
    }
    if (b.comment !== undefined) {
      if (typeof b.comment !== 'string' || b.comment.length > 2000) return { error: 'comment must be text' };
      out.comment = b.comment;
    }
    if (b.attachment !== undefined) {
      if (b.attachment !== null && (typeof b.attachment !== 'string' || b.attachment.length > 2000)) return { error: 'attachment must be text or null' };
      out.attachment = b.attachment;
    }
    let tags = null;
    if (b.tags !== undefined) {
      if (!Array.isArray(b.tags) || b.tags.length > 50) return { error: 'tags must be a list of tag ids' };
      tags = [];
      for (const t of b.tags) {
        const id = intId(t);
        if (!id || !(await db.get('SELECT 1 AS found FROM tags WHERE id = ?', [id]))) return { error: 'tags must name existing tags' };
        if (!tags.includes(id)) tags.push(id);
      }
    }
    return { fields: out, tags };
  }

  async function save(tx, id, fields, tags) {
    await tx.run(`UPDATE publicities SET priority = @priority, latitude = @latitude, longitude = @longitude,
      comment = @comment, attachment = @attachment WHERE id = @id`, {
      priority: fields.priority, latitude: fields.latitude, longitude: fields.longitude,
      comment: fields.comment, attachment: fields.attachment, id,
    });
    if (tags) {
      await tx.run('DELETE FROM publicity_tags WHERE publicity_id = ?', [id]);
      for (const t of tags) await tx.run('INSERT INTO publicity_tags (publicity_id, tag_id) VALUES (?, ?)', [id, t]);
    }
  }

  async function own(req, res) {
    const p = await byId(intId(req.params.id) || 0);
    if (!p) { fail(res, 404, 'no such publicity'); return null; }
    if (p.owner_id !== req.user.id) { fail(res, 403, 'not your publicity'); return null; }
    return p;
  }

  router.get('/publicities', wrap(async (req, res) => {
    const rows = await db.all('SELECT * FROM publicities WHERE owner_id = ? ORDER BY id', [req.user.id]);
    res.json(await Promise.all(rows.map(view)));
  }));

  router.post('/publicities', wrap(async (req, res) => {
    const defaults = { priority: 0, latitude: 0, longitude: 0, comment: '', attachment: null };
    const parsed = await read(body(req), defaults);
    if (parsed.error) return fail(res, 400, parsed.error);
    const id = await db.transaction(async (tx) => {
      const row = await tx.get('INSERT INTO publicities (owner_id) VALUES (?) RETURNING id', [req.user.id]);
      await save(tx, row.id, parsed.fields, parsed.tags || []);
      return row.id;
    });
    res.status(201).json(await view(await byId(id)));
  }));

  router.get('/publicities/:id', wrap(async (req, res) => {
    const p = await own(req, res);
    if (p) res.json(await view(p));
  }));

  const update = wrap(async (req, res) => {
    const p = await own(req, res);
    if (!p) return;
    const parsed = await read(body(req), p);
    if (parsed.error) return fail(res, 400, parsed.error);
    await db.transaction((tx) => save(tx, p.id, parsed.fields, parsed.tags));
    res.json(await view(await byId(p.id)));
  });
  router.put('/publicities/:id', update);
  router.patch('/publicities/:id', update);

  router.delete('/publicities/:id', wrap(async (req, res) => {
    const p = await own(req, res);
    if (!p) return;
    await db.run('DELETE FROM publicities WHERE id = ?', [p.id]);
    await attachments.removeOwned('res.partner', req.user.id, `publicity.${p.id}`);
    res.json({});
  }));

  return router;
};
