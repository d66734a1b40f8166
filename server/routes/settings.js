'use strict';
const express = require('express');
const { pickEditable } = require('../db/peers');
const { body, intId, fail, wrap } = require('../http/util');

// The signed-in user's own account settings; never anybody else's.
module.exports = function settingsRoutes({ peers }) {
  const router = express.Router();

  const view = (p) => ({
    id: p.id, name: p.name, email: p.email, category: p.category, ansafone: !!p.ansafone,
    notification: !!p.notification, birthday: p.birthday, password: '', phone: '', civil: '', gender: '',
    aboutme: p.aboutme, message: p.message, setup: false,
  });

  router.get('/settings', wrap((req, res) => res.json(view(req.user))));

  async function update(req, res) {
    if (req.params.id !== undefined && intId(req.params.id) !== req.user.id) return fail(res, 403, 'not your settings');
    const { changes, error } = pickEditable(body(req), ['category', 'ansafone', 'notification']);
    if (error) return fail(res, 400, error);
    if (changes.category !== undefined && !(await peers.categoryAllowed(changes.category))) return fail(res, 400, 'unknown category');
    res.json(view(await peers.update(req.user.id, changes)));
  }
  router.get('/settings/:id', wrap((req, res) => {
    if (intId(req.params.id) !== req.user.id) return fail(res, 403, 'not your settings');
    res.json(view(req.user));
  }));
  router.put('/settings', wrap(update));
  router.put('/settings/:id', wrap(update));
  router.patch('/settings/:id', wrap(update));

  return router;
};
