'use strict';
// GET /state while 32 parallel clients guess the streamer's password from one address,
// against GET /state with nobody guessing, rounds alternated; and how long the account's
// owner, from another address with the right password, takes to sign in meanwhile.
//   node bench/server/sign-in-stall.js [rounds=5] [seconds per round=5]
// SERVER_DIR=<folder> measures another copy of the server (an older one, say).
const { startServer, request, quantile, spread, sleep } = require('./common');

const rounds = Number(process.argv[2] || 5);
const seconds = Number(process.argv[3] || 5);
const GUESSERS = 32;

// One /state request at a time for the round's length: its latencies.
async function probe(url, until) {
  const ms = [];
  while (Date.now() < until) {
    // A failed request counts with the time it took to fail.
    ms.push((await request('127.0.0.1', url, 'GET', '/state')).ms);
    await sleep(5);
  }
  return ms;
}

async function round(url, guessing) {
  const until = Date.now() + seconds * 1000;
  const answers = { 401: 0, 429: 0, other: 0 };
  const guessers = guessing ? Array.from({ length: GUESSERS }, async (_, g) => {
    for (let i = 0; Date.now() < until; ++i) {
      const { status } = await request('127.0.0.2', url, 'POST', '/auth', { username: 'streamer', password: `guess-${g}-${i}` });
      if (status in answers) answers[status] += 1;
      else answers.other += 1;
    }
  }) : [];
  const owner = (async () => {
    await sleep(seconds * 500);
    return request('127.0.0.3', url, 'POST', '/auth', { username: 'streamer', password: 'streamer' });
  })();
  const [ms, signedIn] = await Promise.all([probe(url, until), owner, ...guessers]);
  return { p50: quantile(ms, 0.5), p99: quantile(ms, 0.99), owner: signedIn, answers };
}

(async () => {
  const server = await startServer();
  try {
    const base = [];
    const load = [];
    for (let r = 0; r < rounds; ++r) {
      // A new password window for each loaded round, so every round starts unthrottled.
      base.push(await round(server.url, false));
      load.push(await round(server.url, true));
      await sleep(100);
    }
    const fig = (rs, key) => rs.map((r) => r[key]);
    console.log(`GET /state over ${rounds} rounds of ${seconds} s, median (min–max) in ms`);
    console.log(`  nobody guessing     p50 ${spread(fig(base, 'p50'), 2)}  p99 ${spread(fig(base, 'p99'), 2)}`);
    console.log(`  ${GUESSERS} guessers        p50 ${spread(fig(load, 'p50'), 2)}  p99 ${spread(fig(load, 'p99'), 2)}`);
    console.log(`  ratio of p99 medians ${(quantile(fig(load, 'p99'), 0.5) / quantile(fig(base, 'p99'), 0.5)).toFixed(2)}`);
    const owners = load.map((r) => r.owner);
    console.log(`owner from another address: ${owners.map((o) => o.status).join(' ')}, in ${spread(owners.map((o) => o.ms), 0)} ms`);
    console.log(`guesses per loaded round answered 401 (checked) / 429 (refused): ${load.map((r) => `${r.answers[401]}/${r.answers[429]}`).join(' ')}`);
    if (owners.some((o) => o.status !== 200)) process.exitCode = 1;
  } finally {
    await server.stop();
  }
})().catch((err) => {
  console.error(err.message);
  process.exit(1);
});
