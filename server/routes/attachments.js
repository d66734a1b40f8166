'use strict';
const fs = require('fs');
const express = require('express');
const multer = require('multer');
const { attachmentView } = require('../db/attachments');
const { requireSession } = require('../http/session');
const { isObject, intId, fail, wrap } = require('../http/util');

const NAME = /^(image|publicity\.\d{1,15})$/;
const MIME = /^[a-z]+\/[a-z0-9.+-]{1,100}$/i;

// Attachment records; the file bytes at /attachment/<id> are public, since pictures and
// promotional media are shown by players that carry no session.
module.exports = function attachmentRoutes({ attachments, db, config }) {
  const router = express.Router();
  const upload = multer({
    storage: multer.diskStorage({
      destination: attachments.dir,
      // The stored name is ours; the client's file name never decides a path.
      filename: (req, file, cb) => cb(null, attachments.newFileName()),
    }),
    limits: { fileSize: config.uploadLimit, files: 1, fields: 40, fieldSize: 64 * 1024, parts: 50 },
  });
  const ownPublicity = db.prepare('SELECT 1 FROM publicities WHERE id = ? AND owner_id = ?');

  function keys(source) {
    const s = isObject(source) ? source : {};
    return { name: s.name, res_model: s.res_model, res_id: intId(s.res_id) };
  }

  // Users write only their own picture and the media of their own promotional items.
  function mayWrite(user, k) {
    if (k.res_model !== 'res.partner' || k.res_id !== user.id || typeof k.name !== 'string' || !NAME.test(k.name)) return false;
    if (k.name === 'image') return true;
    return !!ownPublicity.get(Number(k.name.slice('publicity.'.length)), user.id);
  }

  function wantsJson(req) {
    return req.get('X-Requested-With') === 'XMLHttpRequest' || /application\/json/.test(req.get('Accept') || '');
  }

  router.get('/attachment', requireSession, wrap((req, res) => {
    const k = keys(req.query);
    if (typeof k.name !== 'string' || typeof k.res_model !== 'string' || !k.res_id) {
      return fail(res, 400, 'name, res_model and res_id are required');
    }
    const row = attachments.find(k.res_model, k.res_id, k.name);
    if (!row) return fail(res, 404, 'no such attachment');
    res.json(attachmentView(row));
  }));

  // A script reading the record asks for JSON; an image or a download gets the bytes.
  router.get('/attachment/:id', wrap((req, res) => {
    const row = attachments.byId(req.params.id);
    if (!row) return fail(res, 404, 'no such attachment');
    if (wantsJson(req)) {
      if (!req.user) return fail(res, 401, 'not signed in');
      return res.json(attachmentView(row));
    }
    const file = attachments.filePath(row);
    if (!fs.existsSync(file)) return fail(res, 404, 'file missing');
    // Only media play inline; anything else is a download, so an upload can never act
    // as a page of this origin.
    if (/^(image|video|audio)\//.test(row.mimetype) && !/svg/i.test(row.mimetype)) res.type(row.mimetype);
    else res.type('application/octet-stream').attachment(`attachment-${row.id}`);
    res.set('Cache-Control', 'no-cache');
    res.set('X-Content-Type-Options', 'nosniff');
    res.sendFile(file);
  }));

  function store(req, res) {
    const file = req.file || (req.files && req.files[0]);
    const discard = () => { if (file) fs.rm(file.path, { force: true }, () => {}); };
    const k = keys(req.body);
    if (!mayWrite(req.user, k)) {
      discard();
      return fail(res, 403, 'you may only attach files to your own records');
    }
    if (!file) return fail(res, 400, 'a file part is required');
    const declared = typeof req.body.mimetype === 'string' && MIME.test(req.body.mimetype) ? req.body.mimetype : '';
    const mimetype = MIME.test(file.mimetype || '') && file.mimetype !== 'application/octet-stream' ? file.mimetype : declared || 'application/octet-stream';
    const row = attachments.add({
      name: k.name, type: 'binary', mimetype, res_model: k.res_model, res_id: k.res_id,
      store_fname: file.filename, file_size: file.size,
    });
    res.status(201).json(attachmentView(row));
  }
  const multipart = (req, res, next) => upload.any()(req, res, next);
  router.post('/attachment', requireSession, multipart, wrap(store));
  router.put('/attachment/:id', requireSession, multipart, wrap(store));

  function remove(req, res) {
    const source = { ...(isObject(req.query) ? req.query : {}), ...(isObject(req.body) ? req.body : {}) };
    const row = req.params.id !== undefined ? attachments.byId(req.params.id) : (() => {
      const k = keys(source);
      return k.res_model && k.res_id && k.name ? attachments.find(k.res_model, k.res_id, k.name) : null;
    })();
    if (!row) return fail(res, 404, 'no such attachment');
    if (!mayWrite(req.user, { name: row.name, res_model: row.res_model, res_id: row.res_id })) {
      return fail(res, 403, 'not your attachment');
    }
    attachments.remove(row);
    res.json({});
  }
  router.delete('/attachment/:id', requireSession, wrap(remove));
  router.delete('/attachment', requireSession, wrap(remove));

  return router;
};
