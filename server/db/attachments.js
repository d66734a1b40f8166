'use strict';
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const { MAX_ID } = require('./peers');

// Files live under DATA_DIR/files with names the server makes up; what a client calls
// its file never reaches the file system.
class Attachments {
  constructor(db, dataDir) {
    this.db = db;
    this.dir = path.join(dataDir, 'files');
    fs.mkdirSync(this.dir, { recursive: true });
  }

  newFileName() { return crypto.randomBytes(16).toString('hex'); }

  filePath(row) { return path.join(this.dir, path.basename(row.store_fname)); }

  async byId(id) {
    const n = Number(id);
    return Number.isSafeInteger(n) && n > 0 && n <= MAX_ID
      ? (await this.db.get('SELECT * FROM attachments WHERE id = ?', [n])) || null : null;
  }

  async find(resModel, resId, name) {
    return (await this.db.get(`SELECT * FROM attachments WHERE res_model = ? AND res_id = ? AND name = ?
      ORDER BY id DESC LIMIT 1`, [resModel, resId, name])) || null;
  }

  // A new file under a name replaces the older ones of the same owner and name, so a
  // re-uploaded picture never leaves stale copies behind. The rows change in one
  // transaction; the old files go once it is committed.
  async add({ name, type, mimetype, res_model, res_id, store_fname, file_size }, db = this.db) {
    const { row, old } = await db.transaction(async (tx) => {
      const same = await tx.all('SELECT * FROM attachments WHERE res_model = ? AND res_id = ? AND name = ?', [res_model, res_id, name]);
      const added = await tx.get(`INSERT INTO attachments (name, type, mimetype, res_model, res_id, store_fname, file_size, time)
        VALUES (@name, @type, @mimetype, @res_model, @res_id, @store_fname, @file_size, @time) RETURNING *`,
      { name, type: type || 'binary', mimetype, res_model, res_id, store_fname, file_size, time: Date.now() });
      if (same.length) await tx.run(`DELETE FROM attachments WHERE id IN (${same.map(() => '?').join(', ')})`, same.map((r) => r.id));
      return { row: added, old: same };
    });
    for (const r of old) this.removeFile(r);
    return row;
  }

  // Copies a file into the store's folder; resolves with its stored name and size.
  copyIn(sourceFile) {
    const store = this.newFileName();
    fs.copyFileSync(sourceFile, path.join(this.dir, store));
    return { store_fname: store, file_size: fs.statSync(path.join(this.dir, store)).size };
  }

  addFromFile(meta, sourceFile, db = this.db) { return this.add({ ...meta, ...this.copyIn(sourceFile) }, db); }

  removeFile(row) { fs.rm(this.filePath(row), { force: true }, () => {}); }

  async remove(row) {
    await this.db.run('DELETE FROM attachments WHERE id = ?', [row.id]);
    this.removeFile(row);
  }

  async removeOwned(resModel, resId, name) {
    const rows = await this.db.all('DELETE FROM attachments WHERE res_model = ? AND res_id = ? AND name = ? RETURNING *', [resModel, resId, name]);
    for (const row of rows) this.removeFile(row);
  }
}

function view(row) {
  return {
    id: row.id, name: row.name, type: row.type, mimetype: row.mimetype, res_model: row.res_model,
    res_id: row.res_id, store_fname: row.store_fname, file_size: row.file_size, time: row.time,
  };
}

module.exports = { Attachments, attachmentView: view };
