'use strict';
const path = require('path');
const Database = require('better-sqlite3');
const schema = require('./schema');

// Opens (and creates) the store of DATA_DIR. Returns the handle and whether the tables were
// just created, so the caller knows to load the sample data.
function openDatabase(dataDir) {
  const file = path.join(dataDir, 'mirava.sqlite');
  const db = new Database(file);
  db.pragma('journal_mode = WAL');
  db.pragma('foreign_keys = ON');
  const fresh = !db.prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name='peers'").get();
  db.exec(schema);
  return { db, fresh };
}

module.exports = { openDatabase };
