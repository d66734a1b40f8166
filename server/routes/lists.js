'use strict';
const express = require('express');
const { body, intId, fail, wrap } = require('../http/util');

// The user's own lists of peers; members keep the order the client sends.
module.exports = function listRoutes({ db, peers }) {
  const router = express.Router();
  const q = {
    own: db.prepare('SELECT * FROM lists WHERE owner_id = ? ORDER BY id'),
    byId: db.prepare('SELECT * FROM lists WHERE id = ?'),
    members: db.prepare('SELECT partner_id FROM list_partners WHERE list_id = ? ORDER BY position'),
    insert: db.prepare('INSERT INTO lists (owner_id, name, sel) VALUES (?, ?, ?)'),
    update: db.prepare('UPDATE lists SET name = ?, sel = ? WHERE id = ?'),
    clear: db.prepare('DELETE FROM list_partners WHERE list_id = ?'),
    add: db.prepare('INSERT INTO list_partners (list_id, position, partner_id) VALUES (?, ?, ?)'),
    unselectOthers: db.prepare('UPDATE lists SET sel = 0 WHERE owner_id = ? AND id != ?'),
    remove: db.prepare('DELETE FROM lists WHERE id = ?'),
  };

  function view(row) {
    return { id: row.id, name: row.name, select: !!row.sel, partners: q.members.all(row.id).map((m) => m.partner_id) };
  }

  function read(b, current) {
    const name = b.name === undefined ? (current ? current.name : 'WorkList') : b.name;
    if (typeof name !== 'string' || name.length === 0 || name.length > 200) return { error: 'name must be text' };
    const select = b.select === undefined ? (current ? !!current.sel : false) : b.select === true || b.select === 'true';
    let partners = null;
    if (b.partners !== undefined) {
      if (!Array.isArray(b.partners) || b.partners.length > 1000) return { error: 'partners must be a list of peer ids' };
      partners = [];
      for (const p of b.partners) {
        const id = intId(p);
        if (!id || !peers.byId(id)) return { error: 'partners must name existing peers' };
        if (!partners.includes(id)) partners.push(id);
      }
    }
    return { name, select, partners };
  }

  const save = db.transaction((id, owner, { name, select, partners }) => {
    q.update.run(name, select ? 1 : 0, id);
    if (select) q.unselectOthers.run(owner, id);
    if (partners) {
      q.clear.run(id);
      partners.forEach((p, i) => q.add.run(id, i, p));
    }
  });

  function ownList(req, res) {
    const row = q.byId.get(intId(req.params.id) || 0);
    if (!row) { fail(res, 404, 'no such list'); return null; }
    if (row.owner_id !== req.user.id) { fail(res, 403, 'not your list'); return null; }
    return row;
  }

  router.get('/lists', wrap((req, res) => res.json(q.own.all(req.user.id).map(view))));

  router.post('/lists', wrap((req, res) => {
    const parsed = read(body(req), null);
    if (parsed.error) return fail(res, 400, parsed.error);
    const id = Number(q.insert.run(req.user.id, parsed.name, 0).lastInsertRowid);
    save(id, req.user.id, parsed);
    res.status(201).json(view(q.byId.get(id)));
  }));

  router.get('/lists/:id', wrap((req, res) => {
    const row = ownList(req, res);
    if (row) res.json(view(row));
  }));

  const update = wrap((req, res) => {
    const row = ownList(req, res);
    if (!row) return;
    const parsed = read(body(req), row);
    if (parsed.error) return fail(res, 400, parsed.error);
    save(row.id, req.user.id, parsed);
    res.json(view(q.byId.get(row.id)));
  });
  router.put('/lists/:id', update);
  router.patch('/lists/:id', update);

  router.delete('/lists/:id', wrap((req, res) => {
    const row = ownList(req, res);
    if (!row) return;
    q.remove.run(row.id);
    res.json({});
  }));

  return router;
};
