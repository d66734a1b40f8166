'use strict';
const express = require('express');
const { body, intId, fail, wrap } = require('../http/util');

const STATES = ['', 'reject', 'discard', 'accept', 'calling'];
const TYPES = ['stream', 'channel'];

// Call records; only the two ends of a call may read or change it.
module.exports = function dialerRoutes({ db, peers }) {
  const router = express.Router();
  const view = (d) => ({ id: d.id, emit: d.emit, receive: d.receive, passroom: '', status: d.status, type: d.type });

  router.post('/dialers', wrap(async (req, res) => {
    const b = body(req);
    const emit = intId(b.emit);
    const receive = intId(b.receive);
    if (!emit || !receive || !(await peers.byId(emit)) || !(await peers.byId(receive))) return fail(res, 400, 'emit and receive must name peers');
    if (req.user.id !== emit && req.user.id !== receive) return fail(res, 403, 'not your call');
    if (emit === receive) return fail(res, 400, 'a call to yourself is refused');
    const type = b.type === undefined ? 'stream' : b.type;
    const status = b.status === undefined ? '' : b.status;
    if (!TYPES.includes(type) || !STATES.includes(status)) return fail(res, 400, 'unknown type or status');
    const row = await db.get('INSERT INTO dialers (emit, receive, passroom, status, type) VALUES (?, ?, ?, ?, ?) RETURNING *', [emit, receive, '', status, type]);
    res.status(201).json(view(row));
  }));

  async function own(req, res) {
    const d = await db.get('SELECT * FROM dialers WHERE id = ?', [intId(req.params.id) || 0]);
    if (!d) { fail(res, 404, 'no such call'); return null; }
    if (d.emit !== req.user.id && d.receive !== req.user.id) { fail(res, 403, 'not your call'); return null; }
    return d;
  }

  router.get('/dialers/:id', wrap(async (req, res) => {
    const d = await own(req, res);
    if (d) res.json(view(d));
  }));

  const patch = wrap(async (req, res) => {
    const d = await own(req, res);
    if (!d) return;
    const status = body(req).status;
    if (!STATES.includes(status)) return fail(res, 400, 'unknown status');
    res.json(view(await db.get('UPDATE dialers SET status = ? WHERE id = ? RETURNING *', [status, d.id])));
  });
  router.patch('/dialers/:id', patch);
  router.put('/dialers/:id', patch);

  return router;
};
