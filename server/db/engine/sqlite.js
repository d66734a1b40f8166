'use strict';
const path = require('path');
const Database = require('better-sqlite3');

const STATEMENT_CACHE = 500;

function bind(params) {
  if (params === undefined) return [];
  return Array.isArray(params) ? params : [params];
}

// The statements of one open transaction: they run at once, on the one connection.
class SqliteTransaction {
  constructor(store) { this.store = store; this.dialect = 'sqlite'; }

  async all(sql, params) { return this.store.statement(sql).all(...bind(params)); }

  async get(sql, params) { return this.store.statement(sql).get(...bind(params)); }

  async run(sql, params) { return { changes: this.store.statement(sql).run(...bind(params)).changes }; }

  // A transaction inside a transaction is part of it.
  async transaction(fn) { return fn(this); }
}

// The file store of DATA_DIR through better-sqlite3. Its calls are synchronous; they are
// offered as promises so the server is written once for both engines. better-sqlite3 has
// one connection, so while a transaction waits between its statements every other
// statement waits for it to end (otherwise it would land inside the transaction and be
// undone by its rollback).
class SqliteStore {
  constructor(dataDir) {
    this.dialect = 'sqlite';
    this.db = new Database(path.join(dataDir, 'mirava.sqlite'));
    this.db.pragma('journal_mode = WAL');
    this.db.pragma('foreign_keys = ON');
    this.statements = new Map();
    this.busy = false;
    this.ended = null;
  }

  statement(sql) {
    let st = this.statements.get(sql);
    if (!st) {
      st = this.db.prepare(sql);
      if (this.statements.size >= STATEMENT_CACHE) this.statements.clear();
      this.statements.set(sql, st);
    }
    return st;
  }

  async free() { while (this.busy) await this.ended; }

  async all(sql, params) {
    if (this.busy) await this.free();
    return this.statement(sql).all(...bind(params));
  }

  async get(sql, params) {
    if (this.busy) await this.free();
    return this.statement(sql).get(...bind(params));
  }

  async run(sql, params) {
    if (this.busy) await this.free();
    return { changes: this.statement(sql).run(...bind(params)).changes };
  }

  // Runs `fn(tx)` in one transaction: committed when it resolves, rolled back when it fails.
  async transaction(fn) {
    // Checked and taken in one go: an await between the two would let another in.
    while (this.busy) await this.ended;
    this.busy = true;
    let done;
    this.ended = new Promise((resolve) => { done = resolve; });
    try {
      this.db.exec('BEGIN IMMEDIATE');
      try {
        const result = await fn(new SqliteTransaction(this));
        this.db.exec('COMMIT');
        return result;
      } catch (err) {
        if (this.db.inTransaction) this.db.exec('ROLLBACK');
        throw err;
      }
    } finally {
      this.busy = false;
      done();
    }
  }

  async close() {
    await this.free();
    this.db.close();
  }
}

module.exports = { SqliteStore };
