'use strict';
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

// Files live under DATA_DIR/files with names the server makes up; what a client calls
// its file never reaches the file system.
class Attachments {
  constructor(db, dataDir) {
    this.db = db;
    this.dir = path.join(dataDir, 'files');
    fs.mkdirSync(this.dir, { recursive: true });
    this.q = {
      byId: db.prepare('SELECT * FROM attachments WHERE id = ?'),
      match: db.prepare('SELECT * FROM attachments WHERE res_model = ? AND res_id = ? AND name = ? ORDER BY id DESC LIMIT 1'),
      same: db.prepare('SELECT * FROM attachments WHERE res_model = ? AND res_id = ? AND name = ?'),
      insert: db.prepare(`INSERT INTO attachments (name, type, mimetype, res_model, res_id, store_fname, file_size, time)
        VALUES (@name, @type, @mimetype, @res_model, @res_id, @store_fname, @file_size, @time)`),
      remove: db.prepare('DELETE FROM attachments WHERE id = ?'),
    };
  }

  newFileName() { return crypto.randomBytes(16).toString('hex'); }

  filePath(row) { return path.join(this.dir, path.basename(row.store_fname)); }

  byId(id) {
    const n = Number(id);
    return Number.isSafeInteger(n) && n > 0 ? this.q.byId.get(n) || null : null;
  }

  find(resModel, resId, name) { return this.q.match.get(resModel, resId, name) || null; }

  // A new file under a name replaces the older ones of the same owner and name, so a
  // re-uploaded picture never leaves stale copies behind.
  add({ name, type, mimetype, res_model, res_id, store_fname, file_size }) {
    const old = this.q.same.all(res_model, res_id, name);
    const info = this.q.insert.run({ name, type: type || 'binary', mimetype, res_model, res_id, store_fname, file_size, time: Date.now() });
    for (const row of old) this.remove(row);
    return this.byId(Number(info.lastInsertRowid));
  }

  addFromFile(meta, sourceFile) {
    const store = this.newFileName();
    fs.copyFileSync(sourceFile, path.join(this.dir, store));
    const size = fs.statSync(path.join(this.dir, store)).size;
    return this.add({ ...meta, store_fname: store, file_size: size });
  }

  remove(row) {
    this.q.remove.run(row.id);
    fs.rm(this.filePath(row), { force: true }, () => {});
  }

  removeOwned(resModel, resId, name) {
    for (const row of this.q.same.all(resModel, resId, name)) this.remove(row);
  }
}

function view(row) {
  return {
    id: row.id, name: row.name, type: row.type, mimetype: row.mimetype, res_model: row.res_model,
    res_id: row.res_id, store_fname: row.store_fname, file_size: row.file_size, time: row.time,
  };
}

module.exports = { Attachments, attachmentView: view };
