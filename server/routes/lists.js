'use strict';
const express = require('express');
const { body, intId, fail, wrap } = require('../http/util');

// The user's own lists of peers; members keep the order the client sends.
module.exports = function listRoutes({ db, peers }) {
  const router = express.Router();
  const byId = (id) => db.get('SELECT * FROM lists WHERE id = ?', [id]);

  async function view(row) {
    const members = await db.all('SELECT partner_id FROM list_partners WHERE list_id = ? ORDER BY position', [row.id]);
    return { id: row.id, name: row.name, select: !!row.sel, partners: members.map((m) => m.partner_id) };
  }

  async function read(b, current) {
    const name = b.name === undefined ? (current ? current.name : 'WorkList') : b.name;
    if (typeof name !== 'string' || name.length === 0 || name.length > 200) return { error: 'name must be text' };
    const select = b.select === undefined ? (current ? !!current.sel : false) : b.select === true || b.select === 'true';
    let partners = null;
    if (b.partners !== undefined) {
      if (!Array.isArray(b.partners) || b.partners.length > 1000) return { error: 'partners must be a list of peer ids' };
      partners = [];
      for (const p of b.partners) {
        const id = intId(p);
        if (!id || !(await peers.byId(id))) return { error: 'partners must name existing peers' };
        if (!partners.includes(id)) partners.push(id);
      }
    }
    return { name, select, partners };
  }

  async function save(tx, id, owner, { name, select, partners }) {
    await tx.run('UPDATE lists SET name = ?, sel = ? WHERE id = ?', [name, select ? 1 : 0, id]);
    if (select) await tx.run('UPDATE lists SET sel = 0 WHERE owner_id = ? AND id != ?', [owner, id]);
    if (partners) {
      await tx.run('DELETE FROM list_partners WHERE list_id = ?', [id]);
      for (const [i, p] of partners.entries()) await tx.run('INSERT INTO list_partners (list_id, position, partner_id) VALUES (?, ?, ?)', [id, i, p]);
    }
  }

  async function ownList(req, res) {
    const row = await byId(intId(req.params.id) || 0);
    if (!row) { fail(res, 404, 'no such list'); return null; }
    if (row.owner_id !== req.user.id) { fail(res, 403, 'not your list'); return null; }
    return row;
  }

  router.get('/lists', wrap(async (req, res) => {
    const rows = await db.all('SELECT * FROM lists WHERE owner_id = ? ORDER BY id', [req.user.id]);
    res.json(await Promise.all(rows.map(view)));
  }));

  router.post('/lists', wrap(async (req, res) => {
    const parsed = await read(body(req), null);
    if (parsed.error) return fail(res, 400, parsed.error);
    const id = await db.transaction(async (tx) => {
      const row = await tx.get('INSERT INTO lists (owner_id, name, sel) VALUES (?, ?, ?) RETURNING id', [req.user.id, parsed.name, 0]);
      await save(tx, row.id, req.user.id, parsed);
      return row.id;
    });
    res.status(201).json(await view(await byId(id)));
  }));

  router.get('/lists/:id', wrap(async (req, res) => {
    const row = await ownList(req, res);
    if (row) res.json(await view(row));
  }));

  const update = wrap(async (req, res) => {
    const row = await ownList(req, res);
    if (!row) return;
    const parsed = await read(body(req), row);
    if (parsed.error) return fail(res, 400, parsed.error);
    await db.transaction((tx) => save(tx, row.id, req.user.id, parsed));
    res.json(await view(await byId(row.id)));
  });
  router.put('/lists/:id', update);
  router.patch('/lists/:id', update);

  router.delete('/lists/:id', wrap(async (req, res) => {
    const row = await ownList(req, res);
    if (!row) return;
    await db.run('DELETE FROM lists WHERE id = ?', [row.id]);
    res.json({});
  }));

  return router;
};
