'use strict';
// Search benchmark: the time of one page of channel search at SAMPLE_CHANNELS channels,
// this tree's server against the baseline commit's, both seeded alike and asked the same
// queries in alternating rounds.
//   node bench/server/search.js [channels=100000] [rounds=15]
const { BASELINE, serverDir, startServer, signIn, summary, fmt, cleanUp } = require('./lib');

const channels = Number(process.argv[2] || 100000);
const rounds = Number(process.argv[3] || 15);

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
  console.log(`search: ${channels} channels, ${rounds} rounds, baseline ${BASELINE}`);
  const servers = {};
  for (const name of ['baseline', 'current']) {
    const t = Date.now();
    const s = await startServer(serverDir(name === 'current' ? 'current' : BASELINE), { SAMPLE_CHANNELS: String(channels) });
    s.cookie = (await signIn(s.url, { username: 'viewer', password: 'viewer' })).cookie;
    servers[name] = s;
    console.log(`  ${name}: seeded and listening in ${((Date.now() - t) / 1000).toFixed(1)} s`);
  }
  try {
    for (const [label, query] of QUERIES) {
      const times = { baseline: [], current: [] };
      let answers = {};
      for (let r = 0; r < rounds + 1; r += 1) {
        // Alternated so both see the same machine load; round 0 warms the caches.
        for (const name of r % 2 ? ['baseline', 'current'] : ['current', 'baseline']) {
          const res = await timed(servers[name].url, servers[name].cookie, query);
          answers[name] = res;
          if (r > 0) times[name].push(res.ms);
        }
      }
      const same = answers.baseline.total === answers.current.total && answers.baseline.ids === answers.current.ids;
      const b = summary(times.baseline);
      const c = summary(times.current);
      console.log(`  ${label.padEnd(13)} baseline ${fmt(b.median)} ms (${fmt(b.low)}-${fmt(b.high)})  current ${fmt(c.median)} ms `
        + `(${fmt(c.low)}-${fmt(c.high)})  ratio ${fmt(b.median / c.median)}x  total ${answers.current.total}${same ? '' : '  ANSWERS DIFFER'}`);
      if (!same) process.exitCode = 1;
    }
  } finally {
    for (const s of Object.values(servers)) await s.stop();
    cleanUp();
  }
}

main().catch((err) => {
  console.error(err.message);
  cleanUp();
  process.exit(1);
});
