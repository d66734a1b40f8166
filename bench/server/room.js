'use strict';
// Room benchmark: one room (channel 7) filled at a steady join rate while its members chat;
// reports by room size the echo of a public message (sent, back as "getMessageSR" to its
// author) and its delivery to the other members, and the size at which the p99 of either
// passes the limit (the echo alone would hide a server that answers its author first and
// falls behind with everybody else). Each member is an anonymous
// user with one socket.io connection carrying the channel's namespace and its own, as the
// desktop client has; the members live in worker processes so the clients are not what
// saturates first, spread over 127.0.0.x source addresses.
//   node bench/server/room.js [which=baseline,current] [max members=3000] [rounds=1]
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
// CPU seconds the process has used so far (user and system), or null when unknown.
function cpuSeconds(pid) {
  try {
    const fields = require('fs').readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return (Number(fields[11]) + Number(fields[12])) / 100;
  } catch {
    return null;
  }
}

async function fill(url, { max, joinRate, chatRate, limitMs, workers, window }, serverPid) {
  const procs = [];
  for (let i = 0; i < workers; i += 1) procs.push(fork(__filename, ['--worker', String(i), url], { stdio: 'inherit' }));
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
  // The server's share of a core by room size, sampled every second.
  const cpu = new Map();
  let lastCpu = serverPid ? cpuSeconds(serverPid) : null;
  let lastAt = Date.now();
  const cpuTimer = setInterval(() => {
    const now = cpuSeconds(serverPid);
    if (now === null || lastCpu === null) return;
    const w = Math.floor(members / window) * window;
    if (!cpu.has(w)) cpu.set(w, []);
    cpu.get(w).push((now - lastCpu) / ((Date.now() - lastAt) / 1000));
    lastCpu = now;
    lastAt = Date.now();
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
  clearInterval(cpuTimer);
  await Promise.all(procs.map((p) => new Promise((resolve) => { p.once('exit', resolve); p.send({ stop: true }); })));
  const seen = new Map(windows(deliveries).map((r) => [r.from, r]));
  const share = (w) => (cpu.has(w) ? cpu.get(w).reduce((a, b) => a + b, 0) / cpu.get(w).length : null);
  return { rows: windows().map((r) => ({ ...r, delivery: seen.get(r.from), cpu: share(r.from) })), members, failed, lost: lost.n };
}

function report(name, result, limitMs) {
  const crossing = result.rows.find((r) => r.n >= 10 && Math.max(r.p99, r.delivery ? r.delivery.p99 : 0) > limitMs);
  const echoCrossing = result.rows.find((r) => r.n >= 10 && r.p99 > limitMs);
  console.log(`  ${name}: ${result.members} members${result.failed ? ` (stopped: ${result.failed})` : ''}, `
    + `p99 of echo or delivery passes ${limitMs} ms at ${crossing ? `${crossing.from} members` : `none up to ${result.members}`}`
    + ` (echo alone: ${echoCrossing ? echoCrossing.from : 'none'})`);
  console.log('    room size  server CPU  echo: n   p50      p99      delivery to the others: p50, p99');
  for (const r of result.rows) {
    if (r.from === 1000 && r.n >= 10) result.at1000 = Math.max(r.p99, r.delivery ? r.delivery.p99 : 0);
    const d = r.delivery ? `${fmt(r.delivery.p50)} ms, ${fmt(r.delivery.p99)} ms` : '-';
    const c = r.cpu === null ? '   -' : `${String(Math.round(r.cpu * 100)).padStart(4)} %`;
    console.log(`    ${String(r.from).padStart(5)}+     ${c}     ${String(r.n).padStart(5)}  ${fmt(r.p50).padStart(5)} ms  ${fmt(r.p99).padStart(5)} ms  ${d}`);
  }
  return crossing ? crossing.from : result.members;
}

async function main() {
  const which = (process.argv[2] || 'baseline,current').split(',');
  const opts = {
    max: Number(process.argv[3] || 3000), joinRate: env('JOIN_RATE', 20), chatRate: env('CHAT_RATE', 10),
    limitMs: env('LIMIT_MS', 100), workers: env('WORKERS', 4), window: env('WINDOW', 100),
  };
  console.log(`room: up to ${opts.max} members joining ${opts.joinRate}/s, ${opts.chatRate} messages/s, baseline ${BASELINE}`);
  const rounds = Number(process.argv[4] || 1);
  const results = Object.fromEntries(which.map((name) => [name, { limit: [], at1000: [] }]));
  for (let round = 0; round < rounds; round += 1) {
    // Alternated, so both meet the same machine load.
    for (const name of round % 2 ? [...which].reverse() : which) {
      const server = process.env.URL ? { url: process.env.URL, stop: async () => {} }
        : await startServer(serverDir(name === 'current' ? 'current' : BASELINE));
      try {
        const result = await fill(server.url, opts, server.pid);
        results[name].limit.push(report(`${name} (round ${round + 1})`, result, opts.limitMs));
        if (result.at1000 !== undefined) results[name].at1000.push(result.at1000);
      } finally {
        await server.stop();
      }
    }
  }
  for (const name of which) {
    const l = summary(results[name].limit);
    const a = summary(results[name].at1000);
    console.log(`  ${name}: members at the limit ${fmt(l.median)} (${fmt(l.low)}-${fmt(l.high)}, ${l.n} rounds)`
      + `; p99 at 1000 members ${a.n ? `${fmt(a.median)} ms (${fmt(a.low)}-${fmt(a.high)})` : 'not reached'}`);
  }
  if (results.baseline && results.current) {
    console.log(`  ratio current/baseline members at the limit: ${fmt(summary(results.current.limit).median / summary(results.baseline.limit).median)}x`);
  }
  cleanUp();
}
