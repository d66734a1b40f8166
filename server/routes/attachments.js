'use strict';
const fs = require('fs');
const express = require('express');
const multer = require('multer');
const { attachmentView } = require('../db/attachments');
const { requireSession } = require('../http/session');
const { isObject, intId, fail, wrap } = require('../http/util');
const { sniffFile } = require('../http/media-type');

const NAME = /^(image|publicity\.\d{1,15})$/;

// Attachment records; the file bytes at /attachment/<id> are public, since pictures and
// promotional media are shown by players that carry no session.
module.exports = function attachmentRoutes({ attachments, db, config, log, mediaCheck }) {
  const router = express.Router();
  const upload = multer({
    storage: multer.diskStorage({
      destination: attachments.dir,
      // The stored name is ours; the client's file name never decides a path.
      filename: (req, file, cb) => cb(null, attachments.newFileName()),
    }),
    limits: { fileSize: config.uploadLimit, files: 1, fields: 40, fieldSize: 64 * 1024, parts: 50 },
  });

  function keys(source) {
    const s = isObject(source) ? source : {};
    return { name: s.name, res_model: s.res_model, res_id: intId(s.res_id) };
  }

  // Users write only their own picture and the media of their own promotional items.
  async function mayWrite(user, k) {
    if (k.res_model !== 'res.partner' || k.res_id !== user.id || typeof k.name !== 'string' || !NAME.test(k.name)) return false;
    if (k.name === 'image') return true;
    const id = intId(k.name.slice('publicity.'.length));
    return !!id && !!(await db.get('SELECT 1 AS found FROM publicities WHERE id = ? AND owner_id = ?', [id, user.id]));
  }

  function wantsJson(req) {
    return req.get('X-Requested-With') === 'XMLHttpRequest' || /application\/json/.test(req.get('Accept') || '');
  }

  router.get('/attachment', requireSession, wrap(async (req, res) => {
    const k = keys(req.query);
    if (typeof k.name !== 'string' || typeof k.res_model !== 'string' || !k.res_id) {
      return fail(res, 400, 'name, res_model and res_id are required');
    }
    const row = await attachments.find(k.res_model, k.res_id, k.name);
    if (!row) return fail(res, 404, 'no such attachment');
    res.json(attachmentView(row));
  }));

  // A script reading the record asks for JSON; an image or a download gets the bytes.
  router.get('/attachment/:id', wrap(async (req, res) => {
    const row = await attachments.byId(req.params.id);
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

  // A user's picture must be a picture; a promotional item's media a picture or a video.
  // The type is read from the file's first bytes, never taken from the client; then the
  // picture must decode within the bound, or the video's frames stay within it.
  async function refusal(k, file) {
    if (file.size === 0) return { status: 400, message: 'the file is empty' };
    const sniffed = sniffFile(file.path);
    const allowed = k.name === 'image' ? /^image\// : /^(image|video)\//;
    if (!allowed.test(sniffed)) {
      return { status: 415, message: k.name === 'image' ? 'the file is not a picture' : 'the file is not a picture or a video' };
    }
    const problem = await mediaCheck.file(file.path, sniffed, config.uploadMaxSide);
    if (problem) return { status: 415, message: `the ${sniffed.startsWith('video/') ? 'video' : 'picture'} is refused: ${problem}` };
    return { mimetype: sniffed };
  }

  async function store(req, res) {
    const file = req.file || (req.files && req.files[0]);
    const discard = () => { if (file) fs.rm(file.path, { force: true }, () => {}); };
    const k = keys(req.body);
    if (!(await mayWrite(req.user, k))) {
      discard();
      return fail(res, 403, 'you may only attach files to your own records');
    }
    if (!file) return fail(res, 400, 'a file part is required');
    const checked = await refusal(k, file);
    if (!checked.mimetype) {
      discard();
      log(`attachment: upload refused: ${checked.message}`);
      return fail(res, checked.status, checked.message);
    }
    const mimetype = checked.mimetype;
    const row = await attachments.add({
      name: k.name, type: 'binary', mimetype, res_model: k.res_model, res_id: k.res_id,
      store_fname: file.filename, file_size: file.size,
    });
    res.status(201).json(attachmentView(row));
  }
  // A file over the limit is named as such; multer has already removed what it wrote.
  const multipart = (req, res, next) => upload.any()(req, res, (err) => {
    if (err && err.code === 'LIMIT_FILE_SIZE') {
      log('attachment: upload refused: over the size limit');
      return fail(res, 413, `the file is larger than the server accepts (${config.uploadLimit} bytes)`);
    }
    next(err);
  });
  router.post('/attachment', requireSession, multipart, wrap(store));
  router.put('/attachment/:id', requireSession, multipart, wrap(store));

  async function remove(req, res) {
    const source = { ...(isObject(req.query) ? req.query : {}), ...(isObject(req.body) ? req.body : {}) };
    const k = keys(source);
    let row = null;
    if (req.params.id !== undefined) row = await attachments.byId(req.params.id);
    else if (typeof k.res_model === 'string' && k.res_id && typeof k.name === 'string') row = await attachments.find(k.res_model, k.res_id, k.name);
    if (!row) return fail(res, 404, 'no such attachment');
    if (!(await mayWrite(req.user, { name: row.name, res_model: row.res_model, res_id: row.res_id }))) {
      return fail(res, 403, 'not your attachment');
    }
    await attachments.remove(row);
    res.json({});
  }
  router.delete('/attachment/:id', requireSession, wrap(remove));
  router.delete('/attachment', requireSession, wrap(remove));

  return router;
};
