'use strict';
const express = require('express');
const { intId, fail, wrap } = require('../http/util');

// Categories, the server information record and the connection check.
module.exports = function catalogueRoutes({ db, config }) {
  const router = express.Router();
  router.get('/categories', wrap(async (req, res) => {
    const rows = await db.all('SELECT id, name FROM categories ORDER BY id');
    res.json(rows.map((c) => ({ ...c, select: false })));
  }));

  router.get('/categories/:id', wrap(async (req, res) => {
    const c = await db.get('SELECT id, name FROM categories WHERE id = ?', [intId(req.params.id) || 0]);
    if (!c) return fail(res, 404, 'no such category');
    res.json({ ...c, select: false });
  }));

  const info = () => ({
    id: 1,
    version: config.clientVersion,
    banners_max_report: config.bannersMaxReport,
    max_chat_messeges: config.maxChatMessages,
    post_max_size: config.uploadLimit,
  });
  router.get('/info', (req, res) => res.json(info()));
  router.get('/info/:id', (req, res) => res.json(info()));

  return router;
};
