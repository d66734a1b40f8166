'use strict';
const express = require('express');
const { body, intId, fail, wrap } = require('../http/util');
const { positionError } = require('../db/peers');

// The signed-in user's own promotional items with their tags and priority.
module.exports = function publicityRoutes({ db, attachments }) {
  const router = express.Router();
  const q = {
    own: db.prepare('SELECT * FROM publicities WHERE owner_id = ? ORDER BY id'),
    byId: db.prepare('SELECT * FROM publicities WHERE id = ?'),
    tags: db.prepare('SELECT tag_id FROM publicity_tags WHERE publicity_id = ? ORDER BY rowid'),
    tagExists: db.prepare('SELECT 1 FROM tags WHERE id = ?'),
    insert: db.prepare('INSERT INTO publicities (owner_id) VALUES (?)'),
    update: db.prepare(`UPDATE publicities SET priority = @priority, latitude = @latitude, longitude = @longitude,
      comment = @comment, attachment = @attachment WHERE id = @id`),
    clearTags: db.prepare('DELETE FROM publicity_tags WHERE publicity_id = ?'),
    addTag: db.prepare('INSERT INTO publicity_tags (publicity_id, tag_id) VALUES (?, ?)'),
    remove: db.prepare('DELETE FROM publicities WHERE id = ?'),
  };

  const view = (p) => ({
    id: p.id, priority: p.priority, latitude: p.latitude, longitude: p.longitude,
    tags: q.tags.all(p.id).map((t) => t.tag_id), comment: p.comment, attachment: p.attachment,
  });

  // Reads the given fields over the current ones; a wrong type is refused, not coerced.
  function read(b, current) {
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
        if (!id || !q.tagExists.get(id)) return { error: 'tags must name existing tags' };
        if (!tags.includes(id)) tags.push(id);
      }
    }
    return { fields: out, tags };
  }

  const save = db.transaction((id, fields, tags) => {
    q.update.run({ ...fields, id });
    if (tags) {
      q.clearTags.run(id);
      for (const t of tags) q.addTag.run(id, t);
    }
  });

  function own(req, res) {
    const p = q.byId.get(intId(req.params.id) || 0);
    if (!p) { fail(res, 404, 'no such publicity'); return null; }
    if (p.owner_id !== req.user.id) { fail(res, 403, 'not your publicity'); return null; }
    return p;
  }

  router.get('/publicities', wrap((req, res) => res.json(q.own.all(req.user.id).map(view))));

  router.post('/publicities', wrap((req, res) => {
    const defaults = { priority: 0, latitude: 0, longitude: 0, comment: '', attachment: null };
    const parsed = read(body(req), defaults);
    if (parsed.error) return fail(res, 400, parsed.error);
    const id = Number(q.insert.run(req.user.id).lastInsertRowid);
    save(id, parsed.fields, parsed.tags || []);
    res.status(201).json(view(q.byId.get(id)));
  }));

  router.get('/publicities/:id', wrap((req, res) => {
    const p = own(req, res);
    if (p) res.json(view(p));
  }));

  const update = wrap((req, res) => {
    const p = own(req, res);
    if (!p) return;
    const parsed = read(body(req), p);
    if (parsed.error) return fail(res, 400, parsed.error);
    save(p.id, parsed.fields, parsed.tags);
    res.json(view(q.byId.get(p.id)));
  });
  router.put('/publicities/:id', update);
  router.patch('/publicities/:id', update);

  router.delete('/publicities/:id', wrap((req, res) => {
    const p = own(req, res);
    if (!p) return;
    q.remove.run(p.id);
    attachments.removeOwned('res.partner', req.user.id, `publicity.${p.id}`);
    res.json({});
  }));

  return router;
};
