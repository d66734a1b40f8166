'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer } = require('./helpers');

// The query exactly as the client writes it: every attribute, status[] per entry and the
// category list flattened, percent-encoded with "+" for spaces.
function clientQuery(overrides = {}) {
  const attrs = {
    page: 0, per_page: 12, sort_by: 'priority', order: 'desc', category: 7, tag: '', status: ['online', 'stream'],
    latitude: 4.5719391, longitude: -75.16548850, distance: 12000, total_entries: 0, stream: true, online: true,
    private: false, censure: false, offline: false,
    categories: [{ id: 1, name: 'Music', select: false }, { id: 7, name: 'Big Fun', select: true }],
    ...overrides,
  };
  const parts = [];
  const enc = (s) => encodeURIComponent(String(s)).replace(/%20/g, '+');
  for (const [key, value] of Object.entries(attrs)) {
    if (key === 'status') value.forEach((s) => parts.push(`${enc('status[]')}=${enc(s)}`));
    else if (key === 'categories') {
      value.forEach((c, i) => Object.entries(c).forEach(([k, v]) => parts.push(`${enc(`categories[${i}][${k}]`)}=${enc(v)}`)));
    } else parts.push(`${enc(key)}=${enc(value)}`);
  }
  return `/search/publicities?${parts.join('&')}`;
}

test('search answers [{total_entries}, page] for the query forms of the client', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const viewer = await env.client('viewer').signIn({ username: 'viewer', password: 'viewer' });
  const get = async (overrides) => {
    const res = await viewer.http('GET', clientQuery(overrides));
    assert.equal(res.status, 200);
    assert.equal(res.data.length, 2);
    return { total: res.data[0].total_entries, records: res.data[1] };
  };

  const first = await get();
  assert.ok(first.total > 12, 'the default filter fills more than one page');
  assert.equal(first.records.length, 12);
  for (const r of first.records) {
    assert.ok(['online', 'stream'].includes(r.status));
    assert.equal(r.category, 7);
    for (const key of ['id', 'name', 'status', 'messages']) assert.ok(key in r, key);
  }
  assert.equal(first.records[0].id, 7, 'ordered by priority, the start-up channel first');
  assert.ok(first.records.some((r) => r.messages > 0), 'message counts are filled');

  // Page sizes around the client's 10-entry padding and paging to the end.
  for (const perPage of [1, 9, 10, 11]) assert.equal((await get({ per_page: perPage })).records.length, Math.min(perPage, first.total));
  const pages = [];
  for (let page = 0; page * 12 < first.total; page += 1) pages.push(...(await get({ page })).records.map((r) => r.id));
  assert.equal(pages.length, first.total);
  assert.equal(new Set(pages).size, first.total, 'pages neither repeat nor skip');
  assert.deepEqual((await get({ page: 99 })).records, []);

  const none = await get({ status: [], stream: false, online: false });
  assert.ok(none.total >= first.total, 'no status[] means no status filter');
  const offline = await get({ status: ['offline'] });
  assert.ok(offline.records.every((r) => r.status === 'offline') && offline.total > 0);
  const music = await get({ category: 1, status: ['offline', 'online', 'censure', 'stream', 'private'] });
  assert.ok(music.total > 0 && music.records.every((r) => r.category === 1));
  const tagged = await get({ tag: 'streamer' });
  assert.deepEqual(tagged.records.map((r) => r.id), [7]);
  const near = await get({ distance: 1 });
  assert.equal(near.total, 0, 'nothing within 1 km of the reference position');
  const odd = await viewer.http('GET', '/search/publicities?page=-3&per_page=abc&category=x&status=online&distance=&order=sideways&sort_by=drop%20table');
  assert.equal(odd.status, 200, 'odd values fall back to defaults');
});

test('tag lookup matches parts of names, literally', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const viewer = await env.client('viewer').signIn({ username: 'viewer', password: 'viewer' });
  const res = await viewer.http('GET', '/search/tags?tag=mus');
  assert.deepEqual(res.data.map((t) => t.name), ['music']);
  assert.deepEqual(Object.keys(res.data[0]).sort(), ['id', 'label', 'name', 'value']);
  assert.deepEqual((await viewer.http('GET', '/search/tags?tag=%25')).data, [], '% is no wildcard');
  assert.deepEqual((await viewer.http('GET', '/search/tags')).data, []);
  const categories = await viewer.http('GET', '/categories');
  assert.ok(categories.data.length >= 5);
  assert.deepEqual(Object.keys(categories.data[0]).sort(), ['id', 'name', 'select']);
});

test('SAMPLE_CHANNELS seeds a long default result list with a picture per channel', async (t) => {
  const env = await startServer({ sampleChannels: 1040 });
  t.after(() => env.stop());
  const viewer = await env.client('viewer').signIn({ username: 'viewer', password: 'viewer' });
  const first = await viewer.http('GET', clientQuery({ per_page: 12 }));
  assert.equal(first.status, 200);
  assert.ok(first.data[0].total_entries >= 1000, `total_entries ${first.data[0].total_entries}`);
  const last = await viewer.http('GET', clientQuery({ page: Math.floor((first.data[0].total_entries - 1) / 12) }));
  const records = last.data[1];
  assert.ok(records.length >= 1 && records.length <= 12);
  const extra = records.find((r) => r.id > 42) || first.data[1].find((r) => r.id > 42);
  const picture = await viewer.http('GET', `/attachment?name=image&res_model=res.partner&res_id=${extra.id}`);
  assert.equal(picture.status, 200);
  assert.ok(picture.data.id > 0 && picture.data.file_size > 0);
});

// What the search must answer, worked out the slow way over every row.
function oracle(rows, { category, statuses, tag, tagged, near, sort, order, page, perPage }) {
  const rad = Math.PI / 180;
  const km = (a, b) => 2 * 6371 * Math.asin(Math.min(1, Math.sqrt(Math.sin(((b.latitude - a.lat) * rad) / 2) ** 2
    + Math.cos(a.lat * rad) * Math.cos(b.latitude * rad) * Math.sin(((b.longitude - a.lon) * rad) / 2) ** 2)));
  const hits = rows.filter((r) => r.guest === 0 && (category === undefined || r.category === category)
    && (!statuses.length || statuses.includes(r.status)) && (!tag || tagged.has(r.id))
    && (!near || km(near, r) <= near.distance));
  const sign = order === 'asc' ? 1 : -1;
  hits.sort((a, b) => (a[sort] < b[sort] ? -sign : a[sort] > b[sort] ? sign : a.id - b.id));
  return { total: hits.length, ids: hits.slice(page * perPage, page * perPage + perPage).map((r) => r.id) };
}

test('search pages agree with a walk over every channel, for every filter and after changes', async (t) => {
  const env = await startServer({ sampleChannels: 1500 });
  t.after(() => env.stop());
  const { db } = env.server;
  const viewer = await env.client('viewer').signIn({ username: 'viewer', password: 'viewer' });
  // Spread the channels over the globe, many of them a few kilometres around the cell
  // edges near the reference position, so radii cut through cells.
  const spread = (seed) => db.transaction(async (tx) => {
    for (let id = 1; id <= 1542; id += 1) {
      const k = (id * 7919 + seed) % 1000;
      const lat = k < 600 ? 4 + (k % 30) / 10 - 1 : -80 + (k * 37) % 160;
      const lon = k < 600 ? -75 + (k % 17) / 8 - 1 : -179 + (k * 53) % 358;
      await tx.run('UPDATE peers SET latitude = ?, longitude = ?, likes = ? WHERE id = ?', [lat, lon, (id * seed) % 11, id]);
    }
  });
  const tagged = new Set((await db.all(`SELECT p.owner_id AS id FROM publicities p JOIN publicity_tags pt ON pt.publicity_id = p.id
    JOIN tags t ON t.id = pt.tag_id WHERE t.name = 'music'`)).map((r) => r.id));
  const cases = [];
  for (const sort of ['priority', 'likes', 'name', 'id', 'dislikes']) {
    for (const order of ['desc', 'asc']) cases.push({ sort, order, category: 7, statuses: ['online', 'stream'], distance: 12000 });
  }
  for (const distance of [1, 30, 111, 150, 400, 2500, 20100]) {
    cases.push({ sort: 'priority', order: 'desc', category: 7, statuses: ['online', 'stream'], distance });
    cases.push({ sort: 'likes', order: 'asc', category: undefined, statuses: [], distance, page: 2 });
  }
  cases.push({ sort: 'priority', order: 'desc', category: 1, statuses: ['offline', 'online', 'censure', 'stream', 'private'], distance: 12000 });
  cases.push({ sort: 'name', order: 'desc', category: 7, statuses: ['stream'], distance: undefined, page: 40 });
  cases.push({ sort: 'priority', order: 'desc', category: undefined, statuses: ['online'], tag: 'music', distance: 12000 });

  const check = async () => {
    const rows = await db.all('SELECT * FROM peers');
    for (const c of cases) {
      const near = c.distance === undefined ? null : { lat: 4.5719391, lon: -75.1654885, distance: c.distance };
      const want = oracle(rows, { ...c, page: c.page || 0, perPage: 12, near, tagged });
      const q = { sort_by: c.sort, order: c.order, page: c.page || 0, status: c.statuses, tag: c.tag || '' };
      if (c.category !== undefined) q.category = c.category;
      else q.category = '';
      if (near) q.distance = c.distance;
      else q.distance = '';
      const res = await viewer.http('GET', clientQuery(q));
      assert.equal(res.status, 200);
      assert.deepEqual({ total: res.data[0].total_entries, ids: res.data[1].map((r) => r.id) }, want, JSON.stringify(c));
    }
  };
  await spread(1);
  await check();
  // Statuses, categories and positions change under the index (as presence and settings
  // do), and guests come and go.
  await spread(5);
  await db.run("UPDATE peers SET status = 'online' WHERE id % 7 = 0");
  await db.run('UPDATE peers SET category = 1 WHERE id % 11 = 0');
  await db.run('DELETE FROM peers WHERE id > 1500 AND id % 2 = 0');
  await check();
});

test('a store made before the search index gets it, with the counts of the channels it holds', async () => {
  const fs = require('fs');
  const os = require('os');
  const path = require('path');
  const Database = require('better-sqlite3');
  const { openStore } = require('../db/open');
  const { ChannelSearch } = require('../db/search');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirava-old-store-'));
  try {
    // The tables as they were: no position columns, no cell totals.
    const old = new Database(path.join(dir, 'mirava.sqlite'));
    old.exec(require('../db/schema'));
    const add = old.prepare('INSERT INTO peers (name, status, category, latitude, longitude, priority) VALUES (?, ?, ?, ?, ?, ?)');
    for (let i = 0; i < 30; i += 1) add.run(`c${i}`, i % 3 ? 'online' : 'stream', 7, 4.4 + i * 0.3, -75.2, i);
    old.close();
    const db = await openStore({ dataDir: dir });
    const search = new ChannelSearch(db);
    const base = { category: 7, statuses: ['online', 'stream'], tag: null, sort: 'priority', order: 'DESC', page: 0, perPage: 5 };
    assert.equal((await search.search({ ...base, near: null })).total, 30);
    // 0.3 degrees of latitude are 33.4 km: c0 to c2 lie within 100 km of c0, c3 just beyond.
    const near = await search.search({ ...base, near: { lat: 4.4, lon: -75.2, km: 100 } });
    assert.deepEqual({ total: near.total, ids: near.rows.map((r) => r.name) }, { total: 3, ids: ['c2', 'c1', 'c0'] });
    await db.close();
    // Opening it again changes nothing.
    const again = await openStore({ dataDir: dir });
    assert.equal((await new ChannelSearch(again).search({ ...base, near: null })).total, 30);
    await again.close();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
