'use strict';
// What several processes cost a chat message: one room of MEMBERS members (channel 7)
// where random members send public messages at CHAT_RATE a second, on one process alone
// (the baseline, no Redis) and on PROCESSES processes with Redis behind nginx
// (server/cluster), rounds alternated. Reports per setup the median over rounds of the
// p50 and p99 of the echo (back to the author as "getMessageSR") and of the delivery to
// the other members, with the lowest and highest round.
//   node bench/server/cluster-echo.js [rounds=3]
// MEMBERS (200), CHAT_RATE (10), SECONDS (10 of chat a round), PROCESSES (2).
const path = require('path');
const { Manager } = require(path.join(__dirname, '..', '..', 'server', 'node_modules', 'socket.io-client'));
const { SERVER, startServer, signIn, fmt, cleanUp } = require('./lib');
const { startCluster } = require(path.join(SERVER, 'deploy', 'cluster'));

const CHANNEL = 7;
const num = (name, fallback) => Number(process.env[name] || fallback);
const MEMBERS = num('MEMBERS', 200);
const CHAT_RATE = num('CHAT_RATE', 10);
const SECONDS = num('SECONDS', 10);
const PROCESSES = num('PROCESSES', 2);
const SERVER_ENV = { GUESTS_PER_SOURCE: '100000', MEDIA_CACHE: path.join(SERVER, '.media-cache') };

function percentile(values, q) {
  const s = [...values].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : NaN;
}

async function member(url, i) {
  const localAddress = `127.0.0.${10 + (i % 240)}`;
  const me = await signIn(url, { anonymous: true }, localAddress);
  const manager = new Manager(url, { transports: ['websocket'], reconnection: false, localAddress });
  const m = { me, manager, sockets: {} };
  for (const ns of [CHANNEL, me.id]) {
    const socket = manager.socket(`/${ns}`);
    await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('connect_error', reject); });
    const ack = await socket.timeout(10000).emitWithAck('setAuthSocket', { 'connect.sid': me.sid });
    if (!ack || !ack.ok) throw new Error('setAuthSocket refused');
    m.sockets[ns] = socket;
  }
  return m;
}

// One round on `url`: fill the room, chat, answer the echo and delivery times (ms).
async function round(url) {
  const members = [];
  for (let i = 0; i < MEMBERS; i += 20) {
    members.push(...await Promise.all(Array.from({ length: Math.min(20, MEMBERS - i) }, (_, k) => member(url, i + k))));
  }
  const sent = new Map();
  const echoes = [];
  const deliveries = [];
  for (const m of members) {
    m.sockets[m.me.id].on('getMessageSR', (payload) => {
      const list = payload && Array.isArray(payload.data) ? payload.data : [payload && payload.data];
      const now = performance.now();
      for (const msg of list) {
        const at = msg && sent.get(msg.body);
        if (at === undefined) continue;
        if (msg.author_id === m.me.id) echoes.push(now - at);
        else deliveries.push(now - at);
      }
    });
  }
  let serial = 0;
  const ticker = setInterval(() => {
    const m = members[Math.floor(Math.random() * members.length)];
    const body = `bench ${serial += 1}`;
    sent.set(body, performance.now());
    m.sockets[m.me.id].emit('setMessageES', { data: { body, is_internal: false } });
  }, 1000 / CHAT_RATE);
  await new Promise((resolve) => setTimeout(resolve, SECONDS * 1000));
  clearInterval(ticker);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  for (const m of members) m.manager.engine && m.manager.engine.close();
  return { echoes, deliveries, sent: serial };
}

async function main() {
  const rounds = Number(process.argv[2] || 3);
  const setups = {
    one: async () => {
      const s = await startServer(SERVER, SERVER_ENV);
      return { url: s.url, stop: s.stop };
    },
    cluster: async () => {
      const c = await startCluster({ count: PROCESSES, env: SERVER_ENV });
      return { url: c.url, stop: c.stop };
    },
  };
  const results = { one: [], cluster: [] };
  console.log(`${MEMBERS} members, ${CHAT_RATE} messages a second for ${SECONDS} s, ${rounds} rounds, ${PROCESSES} processes`);
  for (let r = 0; r < rounds; ++r) {
    for (const name of r % 2 ? ['cluster', 'one'] : ['one', 'cluster']) {
      const setup = await setups[name]();
      try {
        const { echoes, deliveries, sent } = await round(setup.url);
        const row = {
          echo50: percentile(echoes, 0.5), echo99: percentile(echoes, 0.99),
          del50: percentile(deliveries, 0.5), del99: percentile(deliveries, 0.99),
          lost: sent - echoes.length,
        };
        results[name].push(row);
        console.log(`round ${r + 1} ${name}: echo p50 ${fmt(row.echo50)} p99 ${fmt(row.echo99)} ms, delivery p50 ${fmt(row.del50)} p99 ${fmt(row.del99)} ms, ${deliveries.length} deliveries, ${row.lost} without echo`);
      } finally {
        await setup.stop();
      }
    }
  }
  const med = (rows, key) => {
    const v = rows.map((x) => x[key]).sort((a, b) => a - b);
    return `${fmt(v[Math.floor(v.length / 2)])} (${fmt(v[0])}-${fmt(v[v.length - 1])})`;
  };
  console.log('\n| setup | echo p50 ms | echo p99 ms | delivery p50 ms | delivery p99 ms |\n|---|---|---|---|---|');
  for (const [name, label] of [['one', 'one process, no Redis'], ['cluster', `${PROCESSES} processes, Redis, nginx`]]) {
    const rows = results[name];
    console.log(`| ${label} | ${med(rows, 'echo50')} | ${med(rows, 'echo99')} | ${med(rows, 'del50')} | ${med(rows, 'del99')} |`);
  }
  const ratio = (key) => {
    const m = (rows) => rows.map((x) => x[key]).sort((a, b) => a - b)[Math.floor(rows.length / 2)];
    return (m(results.cluster) / m(results.one)).toFixed(2);
  };
  console.log(`\nratio ${PROCESSES} processes / one: echo p50 ${ratio('echo50')}x, p99 ${ratio('echo99')}x; delivery p50 ${ratio('del50')}x, p99 ${ratio('del99')}x`);
  cleanUp();
}

main().catch((err) => {
  console.error(err.stack || err.message);
  cleanUp();
  process.exit(1);
});
