'use strict';
const schema = require('./schema');
const postgresSchema = require('./schema-postgres');
const { ensureSearchIndex } = require('./search-index');
const { SqliteStore } = require('./engine/sqlite');
const { PostgresStore } = require('./engine/postgres');

// Whoever holds this lock is creating the tables or loading the sample data, so server
// processes that start together against one database do it once, one after the other.
const SETUP_LOCK = 0x6d697261;

// Opens (and creates) the store: PostgreSQL when `databaseUrl` is set, otherwise the file
// in DATA_DIR. Every caller goes through the same asynchronous calls (all, get, run,
// transaction) whichever engine answers.
async function openStore({ dataDir, databaseUrl, databasePool, log = () => {} }) {
  if (!databaseUrl) {
    const store = new SqliteStore(dataDir);
    store.db.exec(schema);
    ensureSearchIndex(store.db);
    return store;
  }
  const store = new PostgresStore(databaseUrl, { poolSize: databasePool, log });
  try {
    await store.transaction(async (tx) => {
      await tx.get('SELECT pg_advisory_xact_lock(?)', [SETUP_LOCK]);
      await store.exec(postgresSchema, tx);
    });
  } catch (err) {
    await store.close().catch(() => {});
    throw err;
  }
  return store;
}

// Runs `load(tx)` in one transaction when the store holds no peers yet; resolves with
// whether it ran. Seeding in one transaction means a store without peers never got its
// sample data.
function seedOnce(store, load) {
  return store.transaction(async (tx) => {
    if (tx.dialect === 'postgres') await tx.get('SELECT pg_advisory_xact_lock(?)', [SETUP_LOCK]);
    if (await tx.get('SELECT 1 FROM peers LIMIT 1')) return false;
    await load(tx);
    // Rows given their ids by the sample leave PostgreSQL's id counters behind them.
    if (tx.dialect === 'postgres') {
      for (const table of ['peers', 'categories']) {
        await tx.get(`SELECT setval(pg_get_serial_sequence('${table}', 'id'), GREATEST((SELECT MAX(id) FROM ${table}), 1))`);
      }
    }
    return true;
  });
}

module.exports = { openStore, seedOnce };
