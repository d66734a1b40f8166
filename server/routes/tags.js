'use strict';
const express = require('express');
const { body, intId, fail, wrap } = require('../http/util');

function text(value, fallback = '') {
  if (value === undefined || value === null) return fallback;
  return typeof value === 'string' && value.length <= 200 ? value : undefined;
}

module.exports = function tagRoutes({ db }) {
  const router = express.Router();
  const q = {
    all: db.prepare('SELECT * FROM tags ORDER BY id LIMIT 500'),
    byId: db.prepare('SELECT * FROM tags WHERE id = ?'),
    insert: db.prepare('INSERT INTO tags (name, value, label, owner_id) VALUES (?, ?, ?, ?)'),
    update: db.prepare('UPDATE tags SET name = ?, value = ?, label = ? WHERE id = ?'),
    remove: db.prepare('DELETE FROM tags WHERE id = ?'),
  };
  const view = (t) => ({ id: t.id, name: t.name, value: t.value, label: t.label });

  router.get('/tags', wrap((req, res) => res.json(q.all.all().map(view))));

  router.post('/tags', wrap((req, res) => {
    const b = body(req);
    const name = text(b.name);
    const value = text(b.value);
    const label = text(b.label);
    if (!name || name.trim() === '' || value === undefined || label === undefined) return fail(res, 400, 'name must be non-empty text');
    const id = Number(q.insert.run(name.trim(), value, label, req.user.id).lastInsertRowid);
    res.status(201).json(view(q.byId.get(id)));
  }));

  router.get('/tags/:id', wrap((req, res) => {
    const tag = q.byId.get(intId(req.params.id) || 0);
    if (!tag) return fail(res, 404, 'no such tag');
    res.json(view(tag));
  }));

  function own(req, res) {
    const tag = q.byId.get(intId(req.params.id) || 0);
    if (!tag) { fail(res, 404, 'no such tag'); return null; }
    if (tag.owner_id !== req.user.id) { fail(res, 403, 'not your tag'); return null; }
    return tag;
  }

  router.put('/tags/:id', wrap((req, res) => {
    const tag = own(req, res);
    if (!tag) return;
    const b = body(req);
    const name = text(b.name, tag.name);
    const value = text(b.value, tag.value);
    const label = text(b.label, tag.label);
    if (!name || value === undefined || label === undefined) return fail(res, 400, 'name must be non-empty text');
    q.update.run(name, value, label, tag.id);
    res.json(view(q.byId.get(tag.id)));
  }));

  router.delete('/tags/:id', wrap((req, res) => {
    const tag = own(req, res);
    if (!tag) return;
    q.remove.run(tag.id);
    res.json({});
  }));

  return router;
};
