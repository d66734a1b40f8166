'use strict';
const path = require('path');
const Database = require('better-sqlite3');
const schema = require('./schema');
const { ensureSearchIndex } = require('./search-index');

// Opens (and creates) the store of DATA_DIR. Returns the handle and whether it is still
// empty, so the caller knows to load the sample data.
function openDatabase(dataDir) {
  const file = path.join(dataDir, 'mirava.sqlite');
  const db = new Database(file);
  db.pragma('journal_mode = WAL');
  db.pragma('foreign_keys = ON');
  db.exec(schema);
  ensureSearchIndex(db);
  // Seeding runs in one transaction, so a store without peers never got its sample data.
  const fresh = !db.prepare('SELECT 1 FROM peers LIMIT 1').get();
  return { db, fresh };
}

module.exports = { openDatabase };
