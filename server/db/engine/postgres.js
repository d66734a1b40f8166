'use strict';
const pg = require('pg');
const { toNumbered, valuesFor } = require('./placeholders');

const STATEMENT_CACHE = 500;
// Counts and sums arrive as int8 or numeric, which pg hands over as text so no digit is
// lost; every such value here (row counts, totals) is far inside a double's exact range.
const INT8 = 20;
const NUMERIC = 1700;
const types = {
  getTypeParser(oid, format) {
    if (oid === INT8) return (v) => Number(v);
    if (oid === NUMERIC) return (v) => Number(v);
    return pg.types.getTypeParser(oid, format);
  },
};

// Statements rewritten for numbered placeholders, kept by their SQLite text.
class Rewrites {
  constructor() { this.map = new Map(); }

  query(sql, params) {
    let r = this.map.get(sql);
    if (!r) {
      r = toNumbered(sql);
      if (this.map.size >= STATEMENT_CACHE) this.map.clear();
      this.map.set(sql, r);
    }
    return { text: r.text, values: valuesFor(r.names, params) };
  }
}

class PostgresTransaction {
  constructor(client, rewrites) {
    this.dialect = 'postgres';
    this.client = client;
    this.rewrites = rewrites;
  }

  async all(sql, params) { return (await this.client.query(this.rewrites.query(sql, params))).rows; }

  async get(sql, params) { return (await this.all(sql, params))[0]; }

  async run(sql, params) {
    const res = await this.client.query(this.rewrites.query(sql, params));
    return { changes: res.rowCount || 0 };
  }

  async transaction(fn) { return fn(this); }
}

// The store in PostgreSQL (DATABASE_URL), through a pool of connections: statements
// outside a transaction take any free connection; a transaction holds one to its end.
class PostgresStore {
  constructor(url, { poolSize = 10, log = () => {} } = {}) {
    this.dialect = 'postgres';
    this.rewrites = new Rewrites();
    this.pool = new pg.Pool({ connectionString: url, max: poolSize, types });
    // A connection that breaks while idle must not end the process; the pool replaces it.
    this.pool.on('error', (err) => log(`store: idle PostgreSQL connection failed: ${err.message}`));
  }

  async all(sql, params) { return (await this.pool.query(this.rewrites.query(sql, params))).rows; }

  async get(sql, params) { return (await this.all(sql, params))[0]; }

  async run(sql, params) {
    const res = await this.pool.query(this.rewrites.query(sql, params));
    return { changes: res.rowCount || 0 };
  }

  // Runs `fn(tx)` in one transaction on one connection: committed when it resolves, rolled
  // back when it fails. A connection whose rollback failed is dropped, not reused.
  async transaction(fn) {
    const client = await this.pool.connect();
    let broken;
    try {
      await client.query('BEGIN');
      try {
        const result = await fn(new PostgresTransaction(client, this.rewrites));
        await client.query('COMMIT');
        return result;
      } catch (err) {
        try { await client.query('ROLLBACK'); } catch (rollbackErr) { broken = rollbackErr; }
        throw err;
      }
    } finally {
      client.release(broken);
    }
  }

  // Statements of several commands (the tables); no placeholders.
  async exec(sql, tx) { await (tx ? tx.client : this.pool).query(sql); }

  async close() { await this.pool.end(); }
}

module.exports = { PostgresStore };
