'use strict';
// Room benchmark: one room (channel 7) filled at a steady join rate while its members chat;
// reports by room size the echo of a public message (sent, back as "getMessageSR" to its
// author) and its delivery to the other members, and the size at which the p99 of either
// passes the limit (the echo alone would hide a server that answers its author first and
// falls behind with everybody else). Each member is an anonymous user with one socket.io
// connection carrying the channel's namespace and its own, as the desktop client has; the
// members live in several worker processes, spread over 127.0.0.x source addresses, and
// the busiest one's CPU is reported so the clients are seen not to be what saturates.
//   node bench/server/room.js [rows=baseline,current] [max members=3000] [rounds=1]
// A row is "current" (this tree's server), "baseline" (the BASELINE commit's), any other
// commit or branch, or "clusterN": N server processes with Redis and PostgreSQL behind
// nginx, started by server/cluster (skipped while that script is missing; see
// startCluster in lib.js for what it must print).
// JOIN_RATE (20 a second), CHAT_RATE (10 messages a second in all), LIMIT_MS (100),
// WORKERS (client processes: half the cores, 2 to 8), WINDOW (100 members a row) tune it;
// URL=<server>[,<server>...] measures running servers instead, members spread over them.
const os = require('os');
const { fork } = require('child_process');
const { BASELINE, serverDir, startServer, startCluster, memoryRoot, summary, fmt, cleanUp } = require('./lib');
const { usage } = require('./proc-usage');

const CHANNEL = 7;
const env = (name, fallback) => Number(process.env[name] || fallback);

if (process.argv[2] === '--worker') {
  require('./room-worker').run(Number(process.argv[3]), JSON.parse(process.argv[4]), Number(process.argv[5]), CHANNEL);
} else {
  // Interrupted: the servers go with the bench (the workers leave when it does).
  let current = null;
  for (const signal of ['SIGINT', 'SIGTERM']) {
    process.once(signal, () => {
      Promise.resolve(current && current.stop()).finally(() => {
        cleanUp();
        process.exit(130);
      });
    });
  }
  main((server) => { current = server; }).catch((err) => {
    console.error(err.stack || err.message);
    cleanUp();
    process.exit(1);
  });
}

// Fills the room on the servers at `urls` (members spread over them in turn) and answers
// the echo and delivery summaries by room size, with what the server processes `pids`
// (and their children) used meanwhile.
async function fill(urls, { max, joinRate, chatRate, limitMs, workers, window }, pids) {
  const procs = [];
  for (let i = 0; i < workers; i += 1) {
    procs.push(fork(__filename, ['--worker', String(i), JSON.stringify(urls), String(workers)], { stdio: 'inherit' }));
  }
  let members = 0;
  let failed = null;
  const echoes = []; // [members when sent, ms]
  const deliveries = [];
  const lost = { n: 0 };
  for (const p of procs) {
    p.on('message', (m) => {
      if (m.joined) members += m.joined;
      if (m.echoes) for (const e of m.echoes) echoes.push(e);
      if (m.deliveries) for (const e of m.deliveries) deliveries.push(e);
      if (m.lost) lost.n += m.lost;
      if (m.error && !failed) failed = m.error;
    });
  }
  const windows = (samples = echoes) => {
    const rows = new Map();
    for (const [size, ms] of samples) {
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
  // By room size, sampled every second: the servers' share of a core and their write
  // calls a second, and the busiest bench worker's share of a core (above about 80 % the
  // clients, not the server, would be what the figures measure).
  const samples = { cpu: new Map(), writes: new Map(), client: new Map() };
  const put = (map, w, v) => { if (!map.has(w)) map.set(w, []); map.get(w).push(v); };
  let lastServer = pids.length ? usage(pids) : null;
  let lastClient = procs.map((p) => usage([p.pid]));
  let lastAt = Date.now();
  const usageTimer = setInterval(() => {
    const seconds = (Date.now() - lastAt) / 1000;
    lastAt = Date.now();
    const w = Math.floor(members / window) * window;
    const client = procs.map((p) => usage([p.pid]));
    put(samples.client, w, Math.max(...client.map((c, i) => (c && lastClient[i] ? (c.cpu - lastClient[i].cpu) / seconds : 0))));
    lastClient = client;
    const server = pids.length ? usage(pids) : null;
    if (server && lastServer) {
      put(samples.cpu, w, (server.cpu - lastServer.cpu) / seconds);
      put(samples.writes, w, (server.writes - lastServer.writes) / seconds);
    }
    lastServer = server;
  }, 1000);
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
        const last = done[done.length - 1];
        lastChecked = last.from;
        const delivery = windows(deliveries).find((d) => d.from === last.from);
        over = Math.max(last.p99, delivery ? delivery.p99 : 0) > limitMs ? over + 1 : 0;
      }
      if (failed || over >= 2 || (asked >= max && members >= max && Date.now() - started > (max / joinRate) * 1000 + 5000)) {
        clearInterval(tick);
        resolve();
      }
    }, 100);
  });
  clearInterval(chatTimer);
  clearInterval(usageTimer);
  await Promise.all(procs.map((p) => new Promise((resolve) => { p.once('exit', resolve); p.send({ stop: true }); })));
  const seen = new Map(windows(deliveries).map((r) => [r.from, r]));
  const mean = (map, w) => (map.has(w) ? map.get(w).reduce((a, b) => a + b, 0) / map.get(w).length : null);
  return {
    rows: windows().map((r) => ({ ...r, delivery: seen.get(r.from), cpu: mean(samples.cpu, r.from),
      writes: mean(samples.writes, r.from), clientCpu: mean(samples.client, r.from) })),
    members, failed, lost: lost.n,
  };
}

const worst = (r) => Math.max(r.p99, r.delivery ? r.delivery.p99 : 0);

// The room size at the limit: the first of two windows running whose p99 (of the echo, or
// of the echo and the delivery) is over it, the rule that stops the room growing; one late
// sample in a window of fifty is the machine's hiccup, not the server's limit.
function limitOf(rows, limitMs, delivery = true) {
  const full = rows.filter((r) => r.n >= 10);
  const over = (r) => (delivery ? worst(r) : r.p99) > limitMs;
  for (let i = 0; i < full.length; i += 1) {
    if (over(full[i]) && (i + 1 >= full.length || over(full[i + 1]))) return full[i].from;
  }
  return null;
}

function report(name, result, limitMs) {
  const crossing = limitOf(result.rows, limitMs);
  const echoCrossing = limitOf(result.rows, limitMs, false);
  console.log(`  ${name}: ${result.members} members${result.failed ? ` (stopped: ${result.failed})` : ''}`
    + `${result.lost ? `, ${result.lost} echoes missing` : ''}, p99 of echo or delivery over ${limitMs} ms from `
    + `${crossing !== null ? `${crossing} members` : `none up to ${result.members}`}`
    + ` (echo alone: ${echoCrossing !== null ? echoCrossing : 'none'})`);
  console.log('    room size  server CPU  writes/s  client CPU  echo: n   p50      p99      delivery to the others: p50, p99');
  const pct = (x) => (x === null || x === undefined ? '     -' : `${String(Math.round(x * 100)).padStart(4)} %`);
  for (const r of result.rows) {
    if (r.from === 1000 && r.n >= 10) result.at1000 = r;
    const d = r.delivery ? `${fmt(r.delivery.p50)} ms, ${fmt(r.delivery.p99)} ms` : '-';
    const writes = r.writes === null ? '-' : String(Math.round(r.writes));
    console.log(`    ${String(r.from).padStart(5)}+     ${pct(r.cpu)}    ${writes.padStart(7)}     ${pct(r.clientCpu)}     `
      + `${String(r.n).padStart(5)}  ${fmt(r.p50).padStart(5)} ms  ${fmt(r.p99).padStart(5)} ms  ${d}`);
  }
  return crossing !== null ? crossing : result.members;
}

// What one row runs against: this tree's server, a commit's (BASELINE for "baseline"),
// server/cluster with N processes ("clusterN"), or the running servers that URL names.
async function target(name) {
  if (process.env.URL) {
    return { urls: process.env.URL.split(',').map((u) => u.trim()).filter(Boolean), pids: [], stop: async () => {} };
  }
  const cluster = /^cluster(\d+)$/.exec(name);
  if (cluster) return startCluster(Number(cluster[1]));
  const server = await startServer(serverDir(name === 'current' ? 'current' : name === 'baseline' ? BASELINE : name), {}, memoryRoot());
  return { urls: [server.url], pids: [server.pid], stop: server.stop };
}

async function main(started) {
  const which = (process.argv[2] || 'baseline,current').split(',');
  const opts = {
    max: Number(process.argv[3] || 3000), joinRate: env('JOIN_RATE', 20), chatRate: env('CHAT_RATE', 10),
    limitMs: env('LIMIT_MS', 100), workers: env('WORKERS', Math.max(2, Math.min(8, Math.floor(os.cpus().length / 2)))),
    window: env('WINDOW', 100),
  };
  console.log(`room: up to ${opts.max} members joining ${opts.joinRate}/s, ${opts.chatRate} messages/s, `
    + `${opts.workers} client processes, baseline ${BASELINE}`);
  const rounds = Number(process.argv[4] || 1);
  const results = Object.fromEntries(which.map((name) => [name, { limit: [], at1000: [], skipped: null }]));
  for (let round = 0; round < rounds; round += 1) {
    // Alternated, so all rows meet the same machine load.
    for (const name of round % 2 ? [...which].reverse() : which) {
      if (results[name].skipped) continue;
      let server;
      try {
        server = await target(name);
        started(server);
      } catch (err) {
        if (!err.skip) throw err;
        results[name].skipped = err.message;
        console.log(`  ${name}: skipped, ${err.message}`);
        continue;
      }
      try {
        const result = await fill(server.urls, opts, server.pids);
        const where = `${server.urls.length} address${server.urls.length > 1 ? 'es' : ''}`;
        results[name].limit.push(report(`${name} (round ${round + 1}, ${where})`, result, opts.limitMs));
        if (result.at1000 !== undefined) results[name].at1000.push(result.at1000);
      } finally {
        await server.stop();
      }
    }
  }
  const range = (values) => {
    const s = summary(values);
    return `${fmt(s.median)} (${fmt(s.low)}-${fmt(s.high)})`;
  };
  for (const name of which) {
    const r = results[name];
    if (r.skipped) continue;
    const at = r.at1000;
    console.log(`  ${name}: members at the limit ${range(r.limit)}, ${r.limit.length} rounds; at 1000 members `
      + (at.length ? `echo p50 ${range(at.map((a) => a.p50))} ms, p99 ${range(at.map((a) => a.p99))} ms, `
        + `delivery p99 ${range(at.map((a) => (a.delivery ? a.delivery.p99 : NaN)))} ms` : 'not reached'));
  }
  const first = which.find((name) => !results[name].skipped);
  for (const name of which) {
    if (name === first || results[name].skipped) continue;
    console.log(`  ratio ${name}/${first} members at the limit: `
      + `${fmt(summary(results[name].limit).median / summary(results[first].limit).median)}x`);
  }
  cleanUp();
}
