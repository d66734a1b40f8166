'use strict';
const express = require('express');
const { body, intId, fail, wrap } = require('../http/util');

function text(value, fallback = '') {
  if (value === undefined || value === null) return fallback;
  return typeof value === 'string' && value.length <= 200 ? value : undefined;
}

module.exports = function tagRoutes({ db }) {
  const router = express.Router();
  const byId = (id) => db.get('SELECT * FROM tags WHERE id = ?', [id]);
  const view = (t) => ({ id: t.id, name: t.name, value: t.value, label: t.label });

  router.get('/tags', wrap(async (req, res) => res.json((await db.all('SELECT * FROM tags ORDER BY id LIMIT 500')).map(view))));

  router.post('/tags', wrap(async (req, res) => {
    const b = body(req);
    const name = text(b.name);
    const value = text(b.value);
    const label = text(b.label);
    if (!name || name.trim() === '' || value === undefined || label === undefined) return fail(res, 400, 'name must be non-empty text');
    const row = await db.get('INSERT INTO tags (name, value, label, owner_id) VALUES (?, ?, ?, ?) RETURNING *', [name.trim(), value, label, req.user.id]);
    res.status(201).json(view(row));
  }));

  router.get('/tags/:id', wrap(async (req, res) => {
    const tag = await byId(intId(req.params.id) || 0);
    if (!tag) return fail(res, 404, 'no such tag');
    res.json(view(tag));
  }));

  async function own(req, res) {
    const tag = await byId(intId(req.params.id) || 0);
    if (!tag) { fail(res, 404, 'no such tag'); return null; }
    if (tag.owner_id !== req.user.id) { fail(res, 403, 'not your tag'); return null; }
    return tag;
  }

  router.put('/tags/:id', wrap(async (req, res) => {
    const tag = await own(req, res);
    if (!tag) return;
    const b = body(req);
    const name = text(b.name, tag.name);
    const value = text(b.value, tag.value);
    const label = text(b.label, tag.label);
    if (!name || value === undefined || label === undefined) return fail(res, 400, 'name must be non-empty text');
    const row = await db.get('UPDATE tags SET name = ?, value = ?, label = ? WHERE id = ? RETURNING *', [name, value, label, tag.id]);
    res.json(view(row));
  }));

  router.delete('/tags/:id', wrap(async (req, res) => {
    const tag = await own(req, res);
    if (!tag) return;
    await db.run('DELETE FROM tags WHERE id = ?', [tag.id]);
    res.json({});
  }));

  return router;
};
