'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { Client, request, requestFrom, settle, signIn } = require('./helpers');
const { startCluster } = require('../deploy/cluster');
const { startRedis } = require('../deploy/redis');
const { NETWORK_ACCOUNTS } = require('../sample/data');

// Two server processes with Redis and nginx in front, as server/cluster starts them, and
// clients on either: what one process receives reaches the users the other one holds.
const STREAMER = { username: 'streamer', password: 'streamer' };
const VIEWER = { username: 'viewer', password: 'viewer' };
const GUEST = { username: 'guest', password: 'guest' };
const byBody = (body) => (p) => p && p.data && p.data.body === body;

const ENV = { PRESENCE_GRACE_MS: '300', CLUSTER_BEAT_MS: '100', CLUSTER_LOST_MS: '800', PASSWORD_REFUSAL_DELAY_MS: '0' };
let cluster;
const clients = [];
test.before(async () => {
  cluster = await startCluster({ count: 2, env: ENV });
});
test.after(async () => {
  for (const c of clients) c.close();
  if (cluster) await cluster.stop();
});

function client(url, user, options) {
  const c = new Client(url, user, options);
  clients.push(c);
  return c;
}

// Presence, public and private messages, a dial and held events between the two
// processes of `deployment`.
async function crossProcesses(deployment) {
  const [one, two] = deployment.servers;
  const streamer = await client(one.url, 'streamer').signIn(STREAMER);
  const viewer = await client(two.url, 'viewer').signIn(VIEWER);
  await streamer.join(7);
  await viewer.join(41);
  await viewer.join(7);
  // Each learns the other: the members of the newcomer, the newcomer of the members.
  await streamer.waitFor('getAddPeerSA', 7, (p) => p.data.id === 41);
  await viewer.waitFor('getAddPeerSA', 7, (p) => p.data.id === 7);
  await streamer.join(41);

  streamer.emit(7, 'setMessageES', { data: { body: 'to the room', is_internal: false } });
  const echo = await streamer.waitFor('getMessageSR', 7, byBody('to the room'));
  const there = await viewer.waitFor('getMessageSR', 41, byBody('to the room'));
  assert.equal(there.payload.data.id, echo.payload.data.id);
  assert.equal(echo.payload.data.status, 1, 'delivered: somebody on the other process is in the room');

  viewer.emit(7, 'setMessageES', { data: { body: 'just you', is_internal: true } });
  const got = await streamer.waitFor('getMessageSR', 41, byBody('just you'));
  const own = await viewer.waitFor('getMessageSR', 7, byBody('just you'));
  assert.equal(got.payload.data.id, own.payload.data.id);
  assert.equal(got.payload.data.is_internal, true);

  const dial = { dialer: { emit: 7, receive: 41, passroom: '', status: '', type: 'stream' } };
  viewer.emit(7, 'setDialerRSE', dial);
  assert.deepEqual((await streamer.waitFor('getDialerRSE', 41)).payload, dial);
  const offer = { data: { type: 'offer', sdp: 'v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\n' } };
  streamer.emit(41, 'setOfferESR', offer);
  assert.deepEqual((await viewer.waitFor('getOfferESR', 7)).payload, offer);
  const answer = { data: { type: 'answer', sdp: 'v=0\r\no=- 3 4 IN IP4 127.0.0.1\r\n' } };
  viewer.emit(7, 'setAnswerRSE', answer);
  assert.deepEqual((await streamer.waitFor('getAnswerRSE', 41)).payload, answer);
  const candidate = { candidate: 'candidate:1 1 udp 2122260223 127.0.0.1 50000 typ host', sdpMid: '0', sdpMLineIndex: 0 };
  streamer.emit(41, 'setCandidateESR', candidate);
  assert.deepEqual((await viewer.waitFor('getCandidateESR', 7)).payload, candidate);

  // An event for a user who is on neither process's namespace yet waits in Redis; the
  // user comes online on the other process, is told who waits, joins and gets it.
  const guest = await client(two.url, 'guest').signIn(GUEST);
  await streamer.join(42);
  const call = { dialer: { emit: 7, receive: 42, passroom: '', status: '', type: 'stream' } };
  streamer.emit(42, 'setDialerRSE', call);
  await settle(100);
  await guest.join(42);
  await guest.waitFor('getAddPeerSA', 42, (p) => p.data.id === 7);
  // The answer to its authorisation comes once the held events have gone out.
  await guest.join(7);
  assert.deepEqual(guest.received('getDialerRSE', 7).map((e) => e.payload), [call]);

  // Leaving: the room hears it at once. Signing out on the other process takes the rights
  // of the sockets left here, and the user's status goes after the grace period.
  viewer.leave(7);
  await streamer.waitFor('getRemovePeerSA', 7, (p) => p.data.id === 41);
  assert.equal((await request(one.url, 'DELETE', '/auth', { cookie: viewer.cookie })).status, 200);
  await streamer.waitFor('getStatusESR', 41, (p) => p.data.status === 'offline', 3000);
  assert.equal(streamer.received('getDialerRSE').length, 1, 'each event once');
}

test('presence, public and private messages, a dial and held events cross between two processes', () => crossProcesses(cluster));

test('the same with the records in PostgreSQL, whose tables and sample the processes starting together make once', async (t) => {
  const lines = [];
  const onPostgres = await startCluster({ count: 2, postgres: true, env: ENV, onServerLine: (index, line) => lines.push([index, line]) });
  t.after(() => onPostgres.stop());
  const loaded = lines.filter(([, line]) => line === 'sample data loaded');
  assert.equal(loaded.length, 1, `one process loads the sample: ${JSON.stringify(lines)}`);
  await crossProcesses(onPostgres);
});

test('a limit taken on one process counts on the other, a phone code and a token too', async () => {
  const [one, two] = cluster.servers;
  // Ten failed passwords from one source, alternately on each process; the next waits.
  const wrong = (url, i) => requestFrom('127.0.0.5', url, 'POST', '/auth', { json: { username: `nobody${i}`, password: 'wrong' } });
  for (let i = 0; i < 10; ++i) assert.equal((await wrong(i % 2 ? two.url : one.url, i)).status, 401, `try ${i + 1}`);
  for (const url of [one.url, two.url]) {
    const refused = await wrong(url, 10);
    assert.equal(refused.status, 429);
    assert.ok(Number(refused.headers['retry-after']) >= 1);
  }

  // Through nginx each source is counted under its own address, whatever it claims.
  const forged = (i) => requestFrom('127.0.0.6', cluster.url, 'POST', '/auth', {
    json: { username: `nobody${i}`, password: 'wrong' }, headers: { 'X-Forwarded-For': `10.0.0.${i}` },
  });
  for (let i = 0; i < 10; ++i) assert.equal((await forged(i)).status, 401, `try ${i + 1} through nginx`);
  assert.equal((await forged(10)).status, 429, 'a claimed address picks no fresh count');
  const other = await requestFrom('127.0.0.7', cluster.url, 'POST', '/auth', { json: { username: 'nobody', password: 'wrong' } });
  assert.equal(other.status, 401, 'another source still has its tries');

  // Parallel requests on both processes take no more than the limit between them: codes
  // asked from one source, and guesses at one account from many sources.
  const asks = await Promise.all(Array.from({ length: 30 }, (_, i) => requestFrom('127.0.0.8', i % 2 ? two.url : one.url,
    'POST', '/auth/phone/code', { json: { phone: `+1555000${String(i).padStart(4, '0')}` } })));
  assert.equal(asks.filter((a) => a.status === 201).length, 10, 'PHONE_CODES_PER_SOURCE codes in all');
  const guesses = await Promise.all(Array.from({ length: 40 }, (_, i) => requestFrom(`127.0.2.${i + 1}`, i % 2 ? two.url : one.url,
    'POST', '/auth', { json: { username: 'guest', password: `guess-${i}` } })));
  assert.equal(guesses.filter((g) => g.status === 401).length, 5 + 10, 'the free failures and one window of the account rate');

  // A code asked of one process verifies on the other, and its token signs in on the first.
  const asked = await request(one.url, 'POST', '/auth/phone/code', { json: { phone: '+15551234567' } });
  assert.equal(asked.status, 201);
  const id = asked.data.verification_id;
  const sent = await request(two.url, 'GET', `/_phone/sent?verification_id=${id}`);
  assert.equal(sent.status, 200);
  const verified = await request(two.url, 'POST', '/auth/phone/verify', { json: { verification_id: id, verification_code: sent.data.code } });
  assert.equal(verified.status, 200);
  const signedIn = await request(one.url, 'POST', '/auth', { json: { password: verified.data.token } });
  assert.equal(signedIn.status, 200);
  assert.equal(signedIn.data.username, NETWORK_ACCOUNTS.phone);
});

// A member that sends and keeps every echo it gets; it sends only while it is authorised.
class Chatter extends Client {
  constructor(url, user) {
    super(url, user, { reconnect: true });
    this.echoed = new Set();
    this.ready = false;
    this.reconnected = 0;
    this.sent = 0;
  }

  async enter(channel) {
    const own = await this.join(this.peer.id);
    await this.join(channel);
    own.on('disconnect', () => { this.ready = false; });
    // Reconnected (to whichever process nginx picks): authorised again before it sends.
    own.on('connect', () => {
      this.authorise(this.peer.id).then(() => this.authorise(channel)).then(() => {
        this.reconnected += 1;
        this.ready = true;
      }, () => {});
    });
    own.on('getMessageSR', (p) => {
      if (p && p.data && p.data.author_id === this.peer.id) this.echoed.add(p.data.id);
    });
    this.ready = true;
  }

  say() {
    if (!this.ready) return;
    this.sent += 1;
    this.emit(this.peer.id, 'setMessageES', { data: { body: `${this.user} ${this.sent}`, is_internal: false } });
  }
}

test('a process killed: its clients reconnect through nginx to the other, and no echoed message is missing', async (t) => {
  let redisAgain = null;
  t.after(() => redisAgain && redisAgain.child.stop());
  const [one, two] = cluster.servers;
  // The streamer stays on the process that lives and hears the whole room.
  const streamer = await client(two.url, 'streamer').signIn(STREAMER);
  await streamer.join(7);
  // Members through nginx until each process holds a few (nginx spreads the requests,
  // the sign-ins among them, so which one a socket lands on depends on what came before).
  const chatters = [];
  let doomed = [];
  while (chatters.length < 6 || doomed.length < 2 || chatters.length - doomed.length < 2) {
    assert.ok(chatters.length < 16, 'nginx spreads the clients over both processes');
    const chatter = new Chatter(cluster.url, `chatter${chatters.length}`);
    clients.push(chatter);
    Object.assign(chatter, await signIn(cluster.url, { anonymous: true }));
    // nginx takes turns per request; a sign-in and a connection are two, so one more
    // request every other member moves the connections onto both.
    if (chatters.length % 2) await request(cluster.url, 'GET', '/info');
    await chatter.enter(7);
    chatters.push(chatter);
    // Who is on the process that is about to go.
    const authorised = await request(one.url, 'GET', '/_sink/socket?event=setAuthSocket');
    doomed = chatters.filter((c) => authorised.data.some((e) => e.user === c.peer.id));
  }
  const heard = new Set();
  streamer.socket(7).on('getMessageSR', (p) => { if (p && p.data) heard.add(p.data.id); });

  const ticker = setInterval(() => { for (const c of chatters) c.say(); }, 20);
  try {
    await new Promise((resolve) => setTimeout(resolve, 300));
    // Redis goes away, then the process: what it took from its members meanwhile could
    // not reach the room, so none of it may have been echoed. Then Redis is back.
    const received = async () => (await request(one.url, 'GET', '/_sink/socket?event=setMessageES')).data.length;
    const taken = await received();
    await cluster.redis.kill();
    while ((await received()) < taken + doomed.length) await settle(20);
    await settle(100);
    await one.child.kill();
    redisAgain = await startRedis({ dir: cluster.dir, port: Number(new URL(cluster.redisUrl).port) });
    // Everybody that was on the killed process is back, and says a few more things.
    const until = Date.now() + 10000;
    while (!doomed.every((c) => c.reconnected > 0 && c.ready) && Date.now() < until) await settle(50);
    assert.ok(doomed.every((c) => c.reconnected > 0 && c.ready), 'every client of the killed process is back');
    const before = doomed.map((c) => c.echoed.size);
    while (doomed.some((c, i) => c.echoed.size < before[i] + 5) && Date.now() < until) await settle(50);
  } finally {
    clearInterval(ticker);
  }
  await settle(300);

  const echoed = chatters.flatMap((c) => [...c.echoed]);
  assert.ok(echoed.length > 50, `messages went out (${echoed.length})`);
  const missing = echoed.filter((id) => !heard.has(id));
  assert.deepEqual(missing, [], 'the room heard every message its author saw echoed');
  for (const id of echoed) {
    const stored = await request(two.url, 'GET', `/peers/message/${id}`, { cookie: streamer.cookie });
    assert.equal(stored.status, 200, `message ${id} is stored`);
  }
});

// The processes whose command line names `folder`.
function runningIn(folder) {
  const fs = require('fs');
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    let cmdline = '';
    try { cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'); } catch { continue; }
    if (cmdline.includes(folder)) found.push(`${pid}: ${cmdline.replace(/\0/g, ' ')}`);
  }
  return found;
}

test('server/cluster starts a deployment that answers, and Ctrl-C leaves no process and no folder', async () => {
  const { spawn } = require('child_process');
  const script = require('path').join(__dirname, '..', 'cluster');
  for (const [args, count, processes] of [
    [['--servers', '1'], 3, 'redis-server, one server and nginx'],
    [['--servers', '2', '--postgres'], 5, 'redis-server, PostgreSQL, two servers and nginx'],
  ]) {
    const child = spawn(script, [...args, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    // A failed check stops the deployment too, rather than leave it running.
    const failed = (err) => { child.kill('SIGINT'); throw err; };
    let out = '';
    const ready = new Promise((resolve, reject) => {
      child.stdout.on('data', (chunk) => {
        out += chunk;
        const m = /ready: point the client at (http:\/\/\S+)/.exec(out);
        if (m) resolve(m[1]);
      });
      child.on('exit', (code) => reject(new Error(`server/cluster exited with ${code}:\n${out}`)));
    });
    const url = await ready;
    const pids = [...out.matchAll(/\(pid (\d+)\)/g)].map((m) => Number(m[1]));
    const folder = /^files in (\S+)$/m.exec(out)[1];
    await (async () => {
      assert.equal((await request(url, 'GET', '/info')).status, 401, 'the API answers through nginx');
      assert.equal((await request(url, 'POST', '/auth', { json: VIEWER })).status, 200, 'a sample account signs in');
      assert.equal(pids.length, count, processes);
    })().catch(failed);
    const exited = new Promise((resolve) => child.on('exit', resolve));
    child.kill('SIGINT');
    assert.equal(await exited, 0);
    const alive = pids.filter((pid) => { try { process.kill(pid, 0); return true; } catch { return false; } });
    assert.deepEqual(alive, [], `nothing of ${args.join(' ')} runs on`);
    // Nor anything those started (a server left behind by the one the script knew of).
    assert.deepEqual(runningIn(folder), [], `no process of ${args.join(' ')} uses its folder`);
    assert.equal(require('fs').existsSync(folder), false);
  }
});
