'use strict';
// The server's resident memory while a user sends 1 MB events to a receiver whose
// connection has stopped reading, against the same events to a receiver that reads,
// rounds alternated; and what the server holds once the receiver has gone.
//   node bench/server/relay-memory.js [rounds=3] [events=300]
// SERVER_DIR=<folder> measures another copy of the server (an older one, say).
const { startServer, request, spread, rssKb, sleep, serverRequire } = require('./common');

const { Manager } = serverRequire('socket.io-client');
const rounds = Number(process.argv[2] || 3);
const events = Number(process.argv[3] || 300);
const PAYLOAD = 'x'.repeat(900 * 1024);

async function signIn(url, name) {
  const res = await request('127.0.0.1', url, 'POST', '/auth', { username: name, password: name });
  if (res.status !== 200) throw new Error(`${name} cannot sign in: ${res.status}`);
  return JSON.parse(res.body)['connect.sid'];
}

// One authorised namespace "/<id>" of user `sid` on its own connection.
async function join(url, id, sid) {
  const manager = new Manager(url, { transports: ['websocket'], reconnection: false });
  const socket = manager.socket(`/${id}`);
  await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('connect_error', reject); });
  const answer = await socket.timeout(5000).emitWithAck('setAuthSocket', { 'connect.sid': sid });
  if (!answer.ok) throw new Error('not authorised');
  return { manager, socket };
}

async function round(server, stalled) {
  const [streamer, viewer] = [await signIn(server.url, 'streamer'), await signIn(server.url, 'viewer')];
  const sender = await join(server.url, 41, streamer);
  const receiver = await join(server.url, 7, viewer);
  let received = 0;
  receiver.socket.on('getCandidateRSE', () => { received += 1; });
  await sleep(300);
  const before = rssKb(server.pid);
  if (stalled) receiver.manager.engine.transport.ws._socket.pause();
  let peak = before;
  for (let n = 0; n < events; ++n) {
    sender.socket.emit('setCandidateRSE', { candidate: PAYLOAD, n });
    // About 45 MB/s, which a receiver in this process reads as fast as it comes.
    if (n % 5 === 4) {
      await sleep(100);
      peak = Math.max(peak, rssKb(server.pid));
    }
  }
  for (let i = 0; i < 20; ++i) {
    await sleep(100);
    peak = Math.max(peak, rssKb(server.pid));
  }
  receiver.manager.engine.close();
  sender.manager.engine.close();
  await sleep(2000);
  return { before: before / 1024, grown: (peak - before) / 1024, after: (rssKb(server.pid) - before) / 1024, received };
}

(async () => {
  const server = await startServer();
  try {
    const reading = [];
    const stalled = [];
    for (let r = 0; r < rounds; ++r) {
      reading.push(await round(server, false));
      stalled.push(await round(server, true));
    }
    const fig = (rs, key) => rs.map((r) => r[key]);
    console.log(`server memory over ${rounds} rounds of ${events} events of 0.9 MB, median (min–max) in MB`);
    console.log(`  receiver reads:        grew ${spread(fig(reading, 'grown'))}, left ${spread(fig(reading, 'after'))} after it went, got ${fig(reading, 'received').join(' ')}`);
    console.log(`  receiver stops reading: grew ${spread(fig(stalled, 'grown'))}, left ${spread(fig(stalled, 'after'))} after it went`);
    const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
    console.log(`  ratio of growth medians ${(median(fig(stalled, 'grown')) / Math.max(1, median(fig(reading, 'grown')))).toFixed(2)}`);
    const lines = server.output().split('\n').filter((l) => l.startsWith('socket: connection dropped'));
    console.log(`  drops logged: ${lines.length}${lines.length ? ` (${lines[0]})` : ''}`);
  } finally {
    await server.stop();
  }
})().catch((err) => {
  console.error(err.message);
  process.exit(1);
});
