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
async function seedOnce(store, load) {
  const postgres = store.dialect === 'postgres';
  const seeded = await store.transaction(async (tx) => {
    if (postgres) await tx.get('SELECT pg_advisory_xact_lock(?)', [SETUP_LOCK]);
    if (await tx.get('SELECT 1 AS found FROM peers LIMIT 1')) return false;
    // PostgreSQL keeps every version of a row a trigger updates until it is vacuumed, so
    // 100 000 sample channels counted one by one would leave the few cell rows buried
    // under 100 000 dead ones: the totals are counted once, after the load, instead.
    if (postgres) await tx.run('ALTER TABLE peers DISABLE TRIGGER peer_cells_insert_delete');
    await load(tx);
    if (postgres) {
      await tx.run('ALTER TABLE peers ENABLE TRIGGER peer_cells_insert_delete');
      await tx.run(`INSERT INTO peer_cells (guest, category, status, cell, n)
        SELECT guest, category, status, cell, COUNT(*) FROM peers GROUP BY guest, category, status, cell`);
      // Rows given their ids by the sample leave PostgreSQL's id counters behind them.
      for (const table of ['peers', 'categories']) {
        await tx.get(`SELECT setval(pg_get_serial_sequence('${table}', 'id'), GREATEST((SELECT MAX(id) FROM ${table}), 1))`);
      }
    }
    return true;
  });
  // The planner's statistics and the visibility map (which lets counts read the index
  // alone) for the fresh rows, now rather than when autovacuum comes by; frozen too, since
  // the sample stays as it is and no later vacuum need visit it again.
  if (seeded && postgres) await store.run('VACUUM (FREEZE, ANALYZE)');
  return seeded;
}

module.exports = { openStore, seedOnce };
