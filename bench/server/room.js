'use strict';
// Room benchmark: one room (channel 7) filled at a steady join rate while its members chat;
// reports the echo of a public message (sent, back as "getMessageSR" to its author) by
// room size, and the size at which its p99 passes the limit. Each member is an anonymous
// user with one socket.io connection carrying the channel's namespace and its own, as the
// desktop client has; the members live in worker processes so the clients are not what
// saturates first, spread over 127.0.0.x source addresses.
//   node bench/server/room.js [which=baseline,current] [max members=3000]
// JOIN_RATE (20 a second), CHAT_RATE (10 messages a second in all), LIMIT_MS (100),
// WORKERS (4), WINDOW (100 members a row) tune it; URL=<server> measures a running server.
const path = require('path');
const { fork } = require('child_process');
const { BASELINE, serverDir, startServer, summary, fmt, cleanUp } = require('./lib');

const CHANNEL = 7;
const env = (name, fallback) => Number(process.env[name] || fallback);

if (process.argv[2] === '--worker') {
  require('./room-worker').run(Number(process.argv[3]), process.argv[4], CHANNEL);
} else {
  main().catch((err) => {
    console.error(err.stack || err.message);
    cleanUp();
    process.exit(1);
  });
}

// Fills the room on `url` and answers the echo summaries by room size.
async function fill(url, { max, joinRate, chatRate, limitMs, workers, window }) {
  const procs = [];
  for (let i = 0; i < workers; i += 1) procs.push(fork(__filename, ['--worker', String(i), url], { stdio: 'inherit' }));
  let members = 0;
  let failed = null;
  const echoes = []; // [members when sent, ms]
  const lost = { n: 0 };
  for (const p of procs) {
    p.on('message', (m) => {
      if (m.joined) members += m.joined;
      if (m.echoes) for (const e of m.echoes) echoes.push(e);
      if (m.lost) lost.n += m.lost;
      if (m.error && !failed) failed = m.error;
    });
  }
  const windows = () => {
    const rows = new Map();
    for (const [size, ms] of echoes) {
      const w = Math.floor(size / window) * window;
      if (!rows.has(w)) rows.set(w, []);
      rows.get(w).push(ms);
    }
    return [...rows.entries()].sort((a, b) => a[0] - b[0]).map(([w, list]) => {
      const s = [...list].sort((a, b) => a - b);
      return { from: w, n: s.length, p50: s[Math.floor(s.length * 0.5)], p99: s[Math.min(s.length - 1, Math.floor(s.length * 0.99))] };
    });
  };
  const started = Date.now();
  let asked = 0;
  let over = 0;
  let lastChecked = -1;
  const chatTimer = setInterval(() => {
    // One message a tick from some worker's member, CHAT_RATE a second in all.
    procs[Math.floor(Math.random() * procs.length)].send({ chat: members });
  }, 1000 / chatRate);
  await new Promise((resolve) => {
    const tick = setInterval(() => {
      const due = Math.min(max, Math.floor(((Date.now() - started) / 1000) * joinRate));
      while (asked < due) {
        procs[asked % procs.length].send({ join: 1 });
        asked += 1;
      }
      // The room stops growing once the echo is over the limit for two windows running.
      const rows = windows();
      const done = rows.filter((r) => r.n >= 10 && r.from + window <= members);
      if (done.length && done[done.length - 1].from !== lastChecked) {
        lastChecked = done[done.length - 1].from;
        over = done[done.length - 1].p99 > limitMs ? over + 1 : 0;
      }
      if (failed || over >= 2 || (asked >= max && members >= max && Date.now() - started > (max / joinRate) * 1000 + 5000)) {
        clearInterval(tick);
        resolve();
      }
    }, 100);
  });
  clearInterval(chatTimer);
  await Promise.all(procs.map((p) => new Promise((resolve) => { p.once('exit', resolve); p.send({ stop: true }); })));
  return { rows: windows(), members, failed, lost: lost.n };
}

function report(name, result, limitMs) {
  const crossing = result.rows.find((r) => r.n >= 10 && r.p99 > limitMs);
  console.log(`  ${name}: ${result.members} members${result.failed ? ` (stopped: ${result.failed})` : ''}, `
    + `p99 echo passes ${limitMs} ms at ${crossing ? `${crossing.from} members` : `none up to ${result.members}`}`);
  for (const r of result.rows) console.log(`    ${String(r.from).padStart(5)}+ members  n ${String(r.n).padStart(4)}  p50 ${fmt(r.p50)} ms  p99 ${fmt(r.p99)} ms`);
  return crossing ? crossing.from : result.members;
}

async function main() {
  const which = (process.argv[2] || 'baseline,current').split(',');
  const opts = {
    max: Number(process.argv[3] || 3000), joinRate: env('JOIN_RATE', 20), chatRate: env('CHAT_RATE', 10),
    limitMs: env('LIMIT_MS', 100), workers: env('WORKERS', 4), window: env('WINDOW', 100),
  };
  console.log(`room: up to ${opts.max} members joining ${opts.joinRate}/s, ${opts.chatRate} messages/s, baseline ${BASELINE}`);
  const results = {};
  for (const name of which) {
    const server = process.env.URL ? { url: process.env.URL, stop: async () => {} }
      : await startServer(serverDir(name === 'current' ? 'current' : BASELINE));
    try {
      results[name] = report(name, await fill(server.url, opts), opts.limitMs);
    } finally {
      await server.stop();
    }
  }
  if (results.baseline && results.current) console.log(`  ratio current/baseline members at the limit: ${fmt(results.current / results.baseline)}x`);
  cleanUp();
}
