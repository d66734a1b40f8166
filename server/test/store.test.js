'use strict';
// The store on the engine of this run (SQLite, or PostgreSQL under test/postgres.js):
// what every caller relies on whichever engine answers.
const test = require('node:test');
const assert = require('node:assert/strict');
const { engine, freshDatabase, startServer } = require('./helpers');
const { toNumbered, valuesFor } = require('../db/engine/placeholders');
const { Peers } = require('../db/peers');
const { loadConfig } = require('../config');
const { createServer } = require('../app');

test('placeholders are numbered for PostgreSQL outside quoted text, each name once', () => {
  const cases = [
    ['SELECT * FROM t WHERE a = ? AND b = ?', [1, 2], 'SELECT * FROM t WHERE a = $1 AND b = $2', [1, 2]],
    ['UPDATE t SET s = @s WHERE id = @id AND s < @s', { id: 4, s: 2, extra: 9 }, 'UPDATE t SET s = $1 WHERE id = $2 AND s < $1', [2, 4]],
    ["SELECT '?', '@x', \"@y\" FROM t WHERE a = ?", ['v'], "SELECT '?', '@x', \"@y\" FROM t WHERE a = $1", ['v']],
    ["SELECT 'it''s' || ? FROM t", ['!'], "SELECT 'it''s' || $1 FROM t", ['!']],
    ['SELECT 1', undefined, 'SELECT 1', []],
  ];
  for (const [sql, params, text, values] of cases) {
    const r = toNumbered(sql);
    assert.equal(r.text, text, sql);
    assert.deepEqual(valuesFor(r.names, params), values, sql);
  }
  assert.throws(() => toNumbered('SELECT ? , @a'), /mixes/);
  assert.throws(() => valuesFor(toNumbered('SELECT @a').names, {}), /missing named parameter "a"/);
});

test(`store (${engine}): values are bound as they are, counts are numbers, a failed transaction leaves nothing`, async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const { db } = env.server;
  assert.equal(db.dialect, engine, 'the run stores where it says');

  const hostile = "x'); DELETE FROM peers; -- ? @id $1";
  const tag = await db.get('INSERT INTO tags (name, value, label) VALUES (?, ?, ?) RETURNING *', [hostile, '', '']);
  assert.equal(tag.name, hostile);
  assert.equal(typeof tag.id, 'number');
  const { n } = await db.get('SELECT COUNT(*) AS n FROM peers');
  assert.equal(typeof n, 'number');
  assert.ok(n >= 40, 'no statement ran from the text');

  // A transaction that fails half-way leaves neither of its writes; one that succeeds
  // hands back its result.
  await assert.rejects(db.transaction(async (tx) => {
    await tx.run('UPDATE peers SET likes = 1000 WHERE id = 7');
    await tx.run('INSERT INTO tags (name, value, label) VALUES (?, ?, ?)', ['half', '', '']);
    throw new Error('stop here');
  }), /stop here/);
  assert.notEqual((await db.get('SELECT likes FROM peers WHERE id = 7')).likes, 1000);
  assert.equal(await db.get("SELECT 1 AS found FROM tags WHERE name = 'half'"), undefined);
  assert.equal(await db.transaction(async (tx) => (await tx.get('SELECT id FROM peers WHERE id = 7')).id), 7);

  // A statement issued while a transaction waits between its own statements is no part
  // of it: the rollback keeps it.
  let resume;
  const paused = new Promise((resolve) => { resume = resolve; });
  const failing = db.transaction(async (tx) => {
    await tx.run('UPDATE peers SET likes = 2000 WHERE id = 8');
    await paused;
    throw new Error('undo mine');
  });
  const outside = db.run('UPDATE peers SET dislikes = 77 WHERE id = 9');
  resume();
  await assert.rejects(failing, /undo mine/);
  await outside;
  assert.equal((await db.get('SELECT dislikes FROM peers WHERE id = 9')).dislikes, 77);
  assert.notEqual((await db.get('SELECT likes FROM peers WHERE id = 8')).likes, 2000);

  // A constraint the store enforces fails the call, not the process.
  await assert.rejects(db.run('INSERT INTO sessions (sid, peer_id, created_at) VALUES (?, ?, ?)', ['s', 999999, 1]));
});

test(`store (${engine}): the per-cell totals follow every insert, update and delete of a peer`, async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const { db } = env.server;
  const totals = async () => (await db.all('SELECT guest, category, status, cell, n FROM peer_cells ORDER BY guest, category, status, cell'))
    .map((r) => `${r.guest}/${r.category}/${r.status}/${r.cell}=${r.n}`);
  const walked = async () => (await db.all(`SELECT guest, category, status, cell, COUNT(*) AS n FROM peers
    GROUP BY guest, category, status, cell ORDER BY guest, category, status, cell`))
    .map((r) => `${r.guest}/${r.category}/${r.status}/${r.cell}=${r.n}`);
  assert.deepEqual(await totals(), await walked(), 'after the sample');
  await db.run("UPDATE peers SET status = 'stream', latitude = -33.9, longitude = 151.2 WHERE id % 3 = 0");
  await db.run('UPDATE peers SET category = 2 WHERE id % 5 = 0');
  await db.run('UPDATE peers SET likes = likes + 1');
  await db.run("INSERT INTO peers (name, status, category, latitude, longitude, guest) VALUES ('n', 'online', 3, 89.99, 179.99, 1)");
  await db.run('DELETE FROM peers WHERE id IN (2, 4, 40)');
  assert.deepEqual(await totals(), await walked(), 'after changes');
});

test('a PostgreSQL that cannot be reached fails the start with its reason', async () => {
  const fs = require('fs');
  const os = require('os');
  const path = require('path');
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirava-no-pg-'));
  try {
    // Port 1 on loopback: nothing listens there.
    const config = loadConfig({ port: 0, dataDir, databaseUrl: 'postgres://mirava@127.0.0.1:1/mirava' });
    await assert.rejects(createServer(config, () => {}), /ECONNREFUSED/);
  } finally {
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
});

test(`store (${engine}): guests made at once get names of their own ids`, async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const peers = new Peers(env.server.db);
  const made = await Promise.all(Array.from({ length: 20 }, () => peers.createGuest()));
  assert.equal(new Set(made.map((g) => g.id)).size, 20);
  for (const g of made) assert.equal(g.name, `Guest ${g.id}`);
});

test('server processes that start together on one PostgreSQL make its tables and sample once', { skip: engine !== 'postgres' && 'runs on PostgreSQL only' }, async () => {
  const fs = require('fs');
  const os = require('os');
  const path = require('path');
  const database = await freshDatabase();
  const dirs = [0, 1, 2].map(() => fs.mkdtempSync(path.join(os.tmpdir(), 'mirava-together-')));
  const lines = [];
  const servers = await Promise.all(dirs.map((dataDir) => createServer(loadConfig({ port: 0, dataDir, databaseUrl: database.url }), (l) => lines.push(l))));
  try {
    assert.equal(lines.filter((l) => l === 'sample data loaded').length, 1);
    const counts = await Promise.all(servers.map(async (s) => (await s.db.get('SELECT COUNT(*) AS n FROM peers')).n));
    assert.equal(new Set(counts).size, 1, 'every process sees the same rows');
    const guest = await new Peers(servers[1].db).createGuest();
    assert.equal(guest.id, counts[0] + 1, 'ids go on after the sample\'s');
  } finally {
    for (const s of servers) await s.close();
    for (const dir of dirs) fs.rmSync(dir, { recursive: true, force: true });
    await database.drop();
  }
});
