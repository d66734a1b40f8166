'use strict';
// Search benchmark: the time of one page of channel search at SAMPLE_CHANNELS channels,
// this tree's server on SQLite and on PostgreSQL against the baseline commit's (SQLite),
// all seeded alike and asked the same queries in alternating rounds.
//   node bench/server/search.js [channels=100000] [rounds=15] [engines=sqlite,postgres]
const { BASELINE, serverDir, startServer, signIn, summary, fmt, cleanUp } = require('./lib');
const { startPostgres } = require('../../server/test/support/postgres');

const channels = Number(process.argv[2] || 100000);
const rounds = Number(process.argv[3] || 15);
const engines = (process.argv[4] || 'sqlite,postgres').split(',');

// The client's own query (its defaults), then what a user changes most.
const BASE = 'per_page=12&category=7&tag=&status%5B%5D=online&status%5B%5D=stream&latitude=4.5719391&longitude=-75.1654885';
const QUERIES = [
  ['first page', `page=0&sort_by=priority&order=desc&distance=12000&${BASE}`],
  ['page 40', `page=40&sort_by=priority&order=desc&distance=12000&${BASE}`],
  ['by likes', `page=0&sort_by=likes&order=asc&distance=12000&${BASE}`],
  ['within 30 km', `page=0&sort_by=priority&order=desc&distance=30&${BASE}`],
  ['one tag', `page=0&sort_by=priority&order=desc&distance=12000&${BASE.replace('tag=', 'tag=streamer')}`],
];

async function timed(url, cookie, query) {
  const start = process.hrtime.bigint();
  const res = await fetch(`${url}/search/publicities?${query}`, { headers: { Cookie: cookie, Accept: 'application/json' } });
  const body = await res.json();
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (res.status !== 200) throw new Error(`search answered ${res.status}`);
  return { ms, total: body[0].total_entries, ids: body[1].map((r) => r.id).join(',') };
}

async function main() {
  console.log(`search: ${channels} channels, ${rounds} rounds, baseline ${BASELINE} (SQLite), current on ${engines.join(' and ')}`);
  const servers = {};
  let pg = null;
  try {
    const plan = [['baseline', serverDir(BASELINE), {}]];
    for (const engine of engines) {
      if (engine === 'postgres') {
        pg = await startPostgres();
        await adminQuery(pg.adminUrl, 'CREATE DATABASE mirava_bench');
        plan.push(['postgres', serverDir('current'), { DATABASE_URL: pg.url('mirava_bench') }]);
      } else plan.push(['sqlite', serverDir('current'), {}]);
    }
    for (const [name, dir, env] of plan) {
      const t = Date.now();
      const s = await startServer(dir, { SAMPLE_CHANNELS: String(channels), ...env });
      s.cookie = (await signIn(s.url, { username: 'viewer', password: 'viewer' })).cookie;
      servers[name] = s;
      console.log(`  ${name}: seeded and listening in ${((Date.now() - t) / 1000).toFixed(1)} s`);
    }
    const names = Object.keys(servers);
    for (const [label, query] of QUERIES) {
      const times = Object.fromEntries(names.map((n) => [n, []]));
      const answers = {};
      for (let r = 0; r < rounds + 1; r += 1) {
        // Rotated so every server sees the same machine load; round 0 warms the caches.
        const order = names.map((_, i) => names[(i + r) % names.length]);
        for (const name of order) {
          const res = await timed(servers[name].url, servers[name].cookie, query);
          answers[name] = res;
          if (r > 0) times[name].push(res.ms);
        }
      }
      const b = summary(times.baseline);
      const parts = [`baseline ${fmt(b.median)} ms (${fmt(b.low)}-${fmt(b.high)})`];
      for (const name of names.filter((n) => n !== 'baseline')) {
        const c = summary(times[name]);
        const same = answers.baseline.total === answers[name].total && answers.baseline.ids === answers[name].ids;
        parts.push(`${name} ${fmt(c.median)} ms (${fmt(c.low)}-${fmt(c.high)}) ratio ${fmt(b.median / c.median)}x${same ? '' : ' ANSWERS DIFFER'}`);
        if (!same) process.exitCode = 1;
      }
      console.log(`  ${label.padEnd(13)} ${parts.join('  ')}  total ${answers.baseline.total}`);
    }
  } finally {
    for (const s of Object.values(servers)) await s.stop();
    if (pg) pg.stop();
    cleanUp();
  }
}

async function adminQuery(url, sql) {
  const { Client } = require('../../server/node_modules/pg');
  const c = new Client({ connectionString: url });
  await c.connect();
  try { await c.query(sql); } finally { await c.end(); }
}

main().catch((err) => {
  console.error(err.message);
  cleanUp();
  process.exit(1);
});
