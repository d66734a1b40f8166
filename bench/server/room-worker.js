'use strict';
// One worker of the room benchmark: signs members in, joins them to the channel and their
// own namespace, sends the messages it is told to and times their echoes.
const path = require('path');
const { Manager } = require(path.join(__dirname, '..', '..', 'server', 'node_modules', 'socket.io-client'));
const { signIn } = require('./lib');

// Worker `index` of `workers`; members go to the servers of `urls` in turn, counted over
// every worker, so each server takes its share of the room.
function run(index, urls, workers, channel) {
  const members = [];
  let serial = 0;
  const echoes = [];
  // What the other members see: the delivery time of others' messages, sampled on one
  // member in SAMPLE_EVERY, anywhere in the room (the monotonic clock is the same in
  // every process).
  const deliveries = [];
  const SAMPLE_EVERY = 20;
  let joined = 0;
  const send = (m) => process.send && process.send(m);

  async function join() {
    // Source addresses 127.0.0.10 and up, a few members each, as many homes would be.
    const localAddress = `127.0.0.${10 + ((index * 61 + members.length) % 240)}`;
    const url = urls[(index + members.length * workers) % urls.length];
    const me = await signIn(url, { anonymous: true }, localAddress);
    const manager = new Manager(url, { transports: ['websocket'], reconnection: false, localAddress });
    const member = { me, manager, pending: new Map(), sockets: [], sampled: Math.random() < 1 / SAMPLE_EVERY };
    for (const ns of [channel, me.id]) {
      const socket = manager.socket(`/${ns}`);
      member.sockets.push(socket);
      await new Promise((resolve, reject) => {
        socket.once('connect', resolve);
        socket.once('connect_error', reject);
      });
      const ack = await socket.timeout(10000).emitWithAck('setAuthSocket', { 'connect.sid': me.sid });
      if (!ack || !ack.ok) throw new Error('setAuthSocket refused');
      if (ns === me.id) {
        member.own = socket;
        socket.on('getMessageSR', (payload) => {
          const list = payload && Array.isArray(payload.data) ? payload.data : [payload && payload.data];
          for (const m of list) {
            if (member.sampled && m && m.author_id !== me.id && typeof m.body === 'string') {
              const at = /^t(\d+) s(\d+) /.exec(m.body);
              if (at) deliveries.push([Number(at[2]), Number(process.hrtime.bigint() - BigInt(at[1])) / 1e6]);
            }
            const sent = m && m.author_id === me.id && member.pending.get(m.body);
            if (!sent) continue;
            member.pending.delete(m.body);
            echoes.push([sent.size, Number(process.hrtime.bigint() - sent.at) / 1e6]);
          }
        });
      }
    }
    members.push(member);
    joined += 1;
  }

  function chat(size) {
    if (!members.length) return;
    const member = members[Math.floor(Math.random() * members.length)];
    const at = process.hrtime.bigint();
    const body = `t${at} s${size} w${index} m${serial += 1}`;
    member.pending.set(body, { at, size });
    member.own.emit('setMessageES', { data: { body, message_type: 'text', is_internal: false, res_id: member.me.id } });
  }

  // Nothing to do without the bench that tells what to do.
  process.on('disconnect', () => process.exit(0));
  let queue = Promise.resolve();
  process.on('message', (m) => {
    if (m.join) queue = queue.then(join).catch((err) => send({ error: `join: ${err.message}` }));
    if (m.chat !== undefined) chat(m.chat);
    if (m.stop) {
      const lost = members.reduce((sum, mm) => sum + mm.pending.size, 0);
      flush();
      send({ lost });
      for (const mm of members) mm.manager.engine && mm.manager.engine.close();
      setTimeout(() => process.exit(0), 200);
    }
  });
  function flush() {
    if (joined || echoes.length || deliveries.length) send({ joined, echoes: echoes.splice(0), deliveries: deliveries.splice(0) });
    joined = 0;
  }
  setInterval(flush, 250).unref();
}

module.exports = { run };
