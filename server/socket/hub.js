'use strict';
const crypto = require('crypto');
const { Registry } = require('./registry');
const { Holds } = require('./holds');
const { Directory } = require('./directory');
const { RedisHolds } = require('../shared/holds');
const { SocketSink } = require('./sink');
const { Fanout, eventPacket, writePackets } = require('./fanout');
const { Views } = require('./views');
const { Backlog } = require('./backlog');
const { publicView } = require('../db/peers');
const { readMessage, messageId, STATUS } = require('../db/messages');

const SET_EVENT = /^set[A-Za-z0-9]{1,60}$/;
// The direction code that ends an event name; "SR" (server to receiver) and "SA" (server
// announcement) name what only the server sends.
const DIRECTION = /(ESR|RSE|ES|SR|SA)$/;
const SERVER_DIRECTIONS = new Set(['SR', 'SA']);
// Presence goes out as "getStatusESR" when a user's own record changes; no client sends it.
const SERVER_ONLY = new Set(['setStatusESR']);

// Calls `fn` with what `value` gives: at once for a plain value (a store in this process's
// memory answers so, and keeps today's order), once a promise settles otherwise (then
// the answer is a promise of fn's, which a failure, logged, settles too).
function after(value, fn, log) {
  if (!value || typeof value.then !== 'function') return fn(value);
  return value.then(fn).catch((err) => log(`socket: shared state failed: ${err.message}`));
}

// Sockets are found by their session through this digest, so a sign-out can be passed to
// the other processes without the session id itself.
function sessionKey(sid) { return crypto.createHash('sha256').update(String(sid)).digest('base64url'); }

function serverOnly(event) {
  const direction = DIRECTION.exec(event);
  return SERVER_ONLY.has(event) || (direction !== null && SERVER_DIRECTIONS.has(direction[1]));
}

// One namespace per peer, "/<id>". A socket is anonymous until "setAuthSocket" names a
// live session; then an event "setX" that user A sends on "/B" reaches B's sockets on
// "/A" as "getX". Presence of a channel's room is the set of users authorised on it.
//
// Several processes may serve one deployment (`shared` and `bus` given): each holds its
// own sockets, the Directory tells where every user is, events for a user or a room go
// to the processes holding them over the bus, and held events live in Redis. Every check
// on a sender is made by the process that received the event, before anything leaves it.
class Hub {
  constructor({ io, peers, sessions, messages, config, log, shared = null, bus = null }) {
    this.io = io;
    this.peers = peers;
    this.sessions = sessions;
    this.messages = messages;
    this.config = config;
    this.log = log;
    this.registry = new Registry();
    const holdOptions = { ms: config.holdMs, max: config.holdMax, pairBytes: config.holdPairBytes,
      totalBytes: config.holdBytes, log, now: config.clock };
    this.holds = shared ? new RedisHolds({ shared, ...holdOptions }) : new Holds(holdOptions);
    this.bus = bus;
    this.directory = new Directory({
      node: shared ? shared.node : 'local', bus, beatMs: config.clusterBeatMs, lostMs: config.clusterLostMs, log,
      localView: (user) => this.views.get(user) || null,
      onJoin: (ns, user) => this.cancelOffline(user),
      onLost: (ns, user, processLost) => this.lostElsewhere(ns, user, processLost),
    });
    if (bus) bus.on((msg) => this.fromProcess(msg));
    // The presence grace timers; tests hand in timers they fire themselves.
    this.timers = config.timers || { setTimeout, clearTimeout };
    // Nothing is kept when the read-back is off.
    this.sink = config.sinks ? new SocketSink(config.sinkBytes) : null;
    this.offlineTimers = new Map();
    this.bySid = new Map();
    this.views = new Views();
    // Joins, departures and status changes wait up to announceWindowMs to go out with
    // whatever else the room hears meanwhile; tests hand in timers they fire themselves.
    this.fanout = new Fanout({ slice: config.fanoutSlice, windowMs: config.announceWindowMs,
      timers: config.announceTimers });
    // The announcements of users other processes hold, encoded once per view they sent.
    this.remoteAnnouncements = new WeakMap();
    peers.onChange = (row) => {
      if (!this.views.has(row.id)) return;
      this.views.set(row.id, publicView(row));
      this.directory.viewChanged(row.id, this.views.get(row.id));
    };

    // Work that waits on the store, so closing can let it finish before the store goes.
    this.pending = new Set();
    this.sessionsEnded = 0;
    // What each connection has waiting for the store (socket/backlog.js).
    this.backlogs = new WeakMap();

    const nsps = io.of(/^\/[1-9]\d{0,14}$/);
    nsps.use((socket, next) => {
      this.track(this.peers.byId(Number(socket.nsp.name.slice(1))))
        .then((peer) => next(peer ? undefined : new Error('unknown peer')), (err) => {
          this.log(`socket: namespace check failed: ${err.message}`);
          next(new Error('server error'));
        });
    });
    nsps.on('connection', (socket) => this.onConnection(socket));
  }

  // Keeps `promise` among the pending work until it settles; resolves as it does.
  track(promise) {
    this.pending.add(promise);
    const forget = () => this.pending.delete(promise);
    promise.then(forget, forget);
    return promise;
  }

  // Resolves once the work that was pending has settled.
  async idle() { await Promise.allSettled([...this.pending]); }

  // The events of one socket are handled one after the other, in the order they came:
  // each may wait on the store, and a chat message, an acknowledgement or the
  // authorisation must not overtake the one sent before it. The disconnect waits its turn
  // too, so it never runs before the authorisation it undoes.
  inTurn(socket, work) {
    const turn = socket.data.turn.then(work).catch((err) => this.log(`socket: event handling failed: ${err.message}`));
    socket.data.turn = turn;
    return this.track(turn);
  }

  // The backlog of the connection that carries `socket` (one for all its namespaces).
  backlogOf(socket) {
    let backlog = this.backlogs.get(socket.conn);
    if (!backlog) this.backlogs.set(socket.conn, backlog = new Backlog(socket.conn, this.config.socketBacklog, this.log));
    return backlog;
  }

  onConnection(socket) {
    socket.data.owner = Number(socket.nsp.name.slice(1));
    socket.data.user = null;
    socket.data.sid = null;
    socket.data.turn = Promise.resolve();
    const backlog = this.backlogOf(socket);
    socket.onAny((event, ...args) => {
      if (this.closed) return;
      if (!backlog.take()) {
        return this.log(`socket: ${typeof event === 'string' ? event.slice(0, 60) : 'event'} dropped, ${backlog.waiting} events of this connection wait for the store`);
      }
      const ack = args.find((a) => typeof a === 'function');
      this.inTurn(socket, async () => {
        try {
          if (this.closed) return;
          const result = await this.onEvent(socket, event, args.filter((a) => typeof a !== 'function'));
          // A client that asks is told whether its session was accepted (once the events
          // held for it have gone out).
          if (event === 'setAuthSocket' && ack) ack({ ok: result === true });
        } finally {
          backlog.done();
        }
      });
    });
    socket.on('disconnect', () => this.inTurn(socket, () => this.deauthorise(socket)));
  }

  async onEvent(socket, event, args) {
    const payload = args[0];
    if (event === 'setAuthSocket') {
      await this.record(socket, event, payload);
      return this.authorise(socket, payload);
    }
    // Refused before anything of it is kept.
    if (!socket.data.user) return this.log('socket: event before setAuthSocket dropped');
    if (typeof event !== 'string' || !SET_EVENT.test(event)) return this.log('socket: event of unknown kind dropped');
    if (serverOnly(event)) {
      await this.record(socket, event, payload, 'server-only');
      return this.log(`socket: server-only event ${event} from user ${socket.data.user} refused`);
    }
    await this.record(socket, event, payload);
    const from = socket.data.user;
    const to = socket.data.owner;
    if (event === 'setMessageES') {
      const attrs = payload && typeof payload === 'object' ? payload.data : undefined;
      const result = await this.postMessage(from, to, attrs);
      if (result.error) this.log(`socket: setMessageES dropped: ${result.error}`);
      return;
    }
    if (from === to) return this.log('socket: event addressed to its own sender dropped');
    this.route(from, to, `get${event.slice(3)}`, args);
  }

  async record(socket, event, payload, refused) {
    if (!this.sink) return;
    const keys = payload && typeof payload === 'object' && !Array.isArray(payload) ? Object.keys(payload).slice(0, 20) : [];
    const entry = { nsp: socket.nsp.name, event, user: socket.data.user, keys };
    if (event === 'setAuthSocket') {
      const sid = keys.includes('connect.sid') ? payload['connect.sid'] : undefined;
      const user = await this.sessions.peerOf(sid);
      entry.user = user;
      entry.sid_valid = user !== null;
    } else {
      entry.payload = payload === undefined ? null : payload;
    }
    if (refused) entry.refused = refused;
    this.sink.record(entry);
  }

  async authorise(socket, payload) {
    const sid = payload && typeof payload === 'object' ? payload['connect.sid'] : undefined;
    let user;
    // A session that ended while it was being looked up is looked up again.
    for (let ended = -1; ended !== this.sessionsEnded;) {
      ended = this.sessionsEnded;
      user = await this.sessions.peerOf(sid);
    }
    // Read before anything changes, so what follows happens in one go.
    const row = user !== null && socket.data.user !== user && !this.registry.online(user) ? await this.peers.byId(user) : null;
    if (this.closed || !socket.connected) return false;
    if (user === null) {
      this.log('socket: setAuthSocket with an unknown session refused');
      this.deauthorise(socket);
      return false;
    }
    if (socket.data.user === user) return true;
    this.deauthorise(socket);
    const owner = socket.data.owner;
    socket.data.user = user;
    const key = sessionKey(sid);
    socket.data.sid = key;
    if (!this.bySid.has(key)) this.bySid.set(key, new Set());
    this.bySid.get(key).add(socket);
    this.cancelOffline(user);
    if (!this.registry.online(user)) {
      const current = row || await this.peers.byId(user);
      if (current) this.views.set(user, publicView(current));
    }
    const first = this.registry.add(owner, user, socket);
    if (first) this.directory.join(owner, user, this.views.get(user));
    if (owner === user) await this.cameOnline(user);
    // An owner coming back to its own channel learns who is waiting in it, too.
    if (first) this.announceJoin(owner, user);

    // Events that waited for this user to join the sender's namespace.
    await after(this.holds.take(user, owner), (items) => {
      for (const item of items) {
        if (!socket.connected || socket.data.user !== user) return;
        socket.emit(item.event, ...item.args);
        if (item.delivers) this.track(this.delivered(item.delivers)).catch((err) => this.log(`socket: delivery report failed: ${err.message}`));
      }
    }, this.log);
    if (owner === user) {
      after(this.holds.sendersFor(user), (senders) => {
        for (const from of senders) this.announce(from, user, true);
      }, this.log);
    }
    return true;
  }

  deauthorise(socket) {
    const user = socket.data.user;
    if (!user || this.closed) return;
    const owner = socket.data.owner;
    const set = this.bySid.get(socket.data.sid);
    if (set) {
      set.delete(socket);
      if (set.size === 0) this.bySid.delete(socket.data.sid);
    }
    socket.data.user = null;
    socket.data.sid = null;
    const last = this.registry.remove(owner, user, socket);
    // Gone from the room when no process holds a socket of the user on it any more.
    if (last && this.directory.leave(owner, user) && owner !== user) {
      this.toMembers(owner, 'getRemovePeerSA', { data: { id: user } }, user, 'later');
    }
    if (!this.registry.online(user)) this.views.delete(user);
    if (!this.directory.online(user)) this.scheduleOffline(user);
  }

  // `user` is on `ns` in no process any more. A leave was announced by the process it
  // left; for the users of a lost process, each process tells its own members, and one of
  // them starts the offline grace.
  lostElsewhere(ns, user, processLost) {
    if (!processLost) return;
    if (ns !== user) this.toLocalMembers(ns, JSON.stringify(['getRemovePeerSA', { data: { id: user } }]), user, 'later');
    if (!this.directory.online(user) && this.directory.leads()) this.scheduleOffline(user);
  }

  // What another process sends for sockets that this one holds: the sender was checked
  // there, so these only go out.
  fromProcess(msg) {
    if (!msg || typeof msg !== 'object' || this.closed) return;
    if (msg.t === 'to') this.toLocalUser(msg.ns, msg.user, msg.event, msg.args);
    else if (msg.t === 'members') this.toLocalMembers(msg.ns, msg.json, msg.except, msg.when === 'later' ? 'later' : 'now');
    else if (msg.t === 'room') this.toLocalOwn(this.roomOf(msg.author).filter((u) => u !== msg.author), msg.json);
    else if (msg.t === 'end-session') this.endLocalSession(msg.key);
    // Another process's grace ran out just as the user came back here: online again.
    else if (msg.t === 'went-offline' && this.registry.has(msg.user, msg.user)) {
      this.track(this.cameOnline(msg.user)).catch((err) => this.log(`socket: presence update failed: ${err.message}`));
    }
  }

  // Members learn the newcomer (with the next flush of the room's announcements) and the
  // newcomer learns the members, each by one "getAddPeerSA" on the channel's namespace,
  // which the clients hold already. The members' announcements come encoded from memory;
  // a large room reaches the newcomer in slices (INTRO_SLICE announcements a turn of the
  // event loop, written together, so a join never stalls the chat of everybody else), each
  // member checked to be still there when its turn comes (one that left meanwhile is left
  // out).
  announceJoin(channel, user) {
    const newcomer = this.views.announcement(user, channel);
    if (!newcomer) return;
    this.fanout.later(this.registry.socketsOn(channel, user), () => newcomer);
    this.toMembersElsewhere(channel, JSON.stringify(['getAddPeerSA', { data: this.views.get(user) }]), user, 'later');
    const pending = this.directory.members(channel);
    let next = 0;
    const slice = () => {
      if (this.closed) return;
      const mine = this.registry.sockets(channel, user);
      if (!mine.length) return;
      const end = Math.min(pending.length, next + this.config.introSlice);
      const packets = [];
      for (; next < end; next += 1) {
        const m = pending[next];
        const packet = m !== user && this.directory.has(channel, m) ? this.announcementOf(m, channel) : null;
        if (packet) packets.push(packet);
      }
      if (packets.length) for (const s of mine) writePackets(s.client, packets);
      if (next < pending.length) setImmediate(slice);
    };
    slice();
  }

  // The view of a peer to announce: from memory when it is online.
  async viewOf(id) {
    const cached = this.views.get(id) || this.directory.viewOf(id);
    if (cached) return cached;
    const row = await this.peers.byId(id);
    return row ? publicView(row) : null;
  }

  // Tells user `to` (on its own namespace) about `from`, so its client loads `from` and
  // joins "/<from>". Never fails: a failure is logged, and closing waits for it.
  announce(from, to, force = false) {
    const work = force ? this.announceNow(from, to)
      : Promise.resolve(this.holds.shouldAnnounce(to, from)).then((due) => (due ? this.announceNow(from, to) : undefined));
    return this.track(work.catch((err) => this.log(`socket: announcement failed: ${err.message}`)));
  }

  async announceNow(from, to) {
    const view = await this.viewOf(from);
    if (view) this.toUser(to, to, 'getAddPeerSA', [{ data: view }]);
  }

  // Whether the clients can take the event: heavier ones are refused here, with a line,
  // rather than relayed to clients that would drop them.
  relayable(event, args) {
    const limit = this.config.relayLimit;
    if (!limit) return true;
    let bytes;
    try {
      bytes = Buffer.byteLength(JSON.stringify([event, ...args]));
    } catch {
      bytes = Infinity;
    }
    if (bytes <= limit) return true;
    this.log(`socket: ${event} of ${bytes} bytes not relayed, above the limit of ${limit}`);
    return false;
  }

  route(from, to, event, args) {
    if (!this.relayable(event, args)) return;
    if (this.directory.has(from, to)) return this.toUser(from, to, event, args);
    after(this.holds.push(to, from, { event, args }), (held) => { if (held) this.announce(from, to); }, this.log);
  }

  // `event` to `user`'s sockets on "/<ns>", in this process and in any other holding one.
  toUser(ns, user, event, args) {
    this.toLocalUser(ns, user, event, args);
    if (this.bus && this.directory.elsewhere(ns, user)) this.bus.send({ t: 'to', ns, user, event, args });
  }

  toLocalUser(ns, user, event, args) {
    for (const s of this.registry.sockets(ns, user)) s.emit(event, ...args);
  }

  // Stores a chat message of `author` for peer `resId` and delivers it: a private one to
  // the addressee (on the author's namespace) and back to the author (on the addressee's);
  // a public one, which the author sends on its own namespace, to everybody in the
  // author's room, each on that user's own namespace, the author included. A record sent
  // back with a known id is an acknowledgement and never stored anew.
  async postMessage(author, resId, attrs) {
    const id = messageId(attrs);
    if (id !== null) return this.acknowledge(author, resId, id);
    const parsed = readMessage(attrs, this.config.maxMessageBody);
    if (parsed.error) return parsed;
    if (!(await this.peers.byId(resId))) return { error: 'unknown peer' };
    if (!parsed.message.is_internal && resId !== author) return { error: 'public messages go on the author\'s own namespace' };
    let message = await this.messages.add(author, resId, parsed.message);
    if (!message.is_internal) {
      const others = this.roomOf(author).filter((u) => u !== author);
      if (others.length && await this.messages.setStatus(message.id, STATUS.RECEIVED)) message = await this.messages.byId(message.id);
      if (this.bus) {
        // Alongside other processes the others' copies leave first: an author that has
        // its echo knows the message reached every process (one that dies after it
        // still loses nothing that was echoed).
        this.toOwnAll(others, message);
        this.afterSent(() => this.toOwn(author, message));
      } else {
        // The author's echo first: it waits for nobody else's copy.
        this.toOwn(author, message);
        this.toOwnAll(others, message);
      }
      return { message };
    }
    if (author === resId) {
      this.toPair(author, author, message);
      return { message };
    }
    if (this.directory.has(author, resId)) {
      if (await this.messages.setStatus(message.id, STATUS.RECEIVED)) message = await this.messages.byId(message.id);
      this.toPair(author, resId, message);
      this.afterSent(() => this.toPair(resId, author, message));
    } else {
      // Held until the addressee joins; the author learns the delivery then.
      const item = { event: 'getMessageSR', args: [{ data: message }], delivers: message.id };
      await after(this.holds.push(resId, author, item), async (held) => {
        if (held) await this.announce(author, resId);
        this.toPair(resId, author, message);
      }, this.log);
    }
    return { message };
  }

  // Runs `fn` once what went to the other processes reached them (at once for one alone).
  afterSent(fn) {
    if (!this.bus) return fn();
    after(this.bus.flushed(), fn, this.log);
  }

  // A held private message reached its addressee.
  async delivered(id) {
    if (!(await this.messages.setStatus(id, STATUS.RECEIVED))) return;
    const message = await this.messages.byId(id);
    if (message) this.toPair(message.res_id, message.author_id, message);
  }

  // `viewer` sent back message `id` on the namespace of `owner`: the record is viewed
  // when the viewer is the one it was delivered to (the addressee of a private message,
  // on the author's namespace; anyone in the author's room for a public one, on the
  // viewer's own namespace). The author and the viewer get the new status.
  async acknowledge(viewer, owner, id) {
    const message = Number.isNaN(id) ? null : await this.messages.byId(id);
    if (!message) return { error: 'unknown message id' };
    let allowed;
    if (message.is_internal) allowed = message.res_id === viewer && message.author_id === owner && viewer !== owner;
    else allowed = owner === viewer && message.author_id !== viewer && this.shareRoom(message.author_id, viewer);
    if (!allowed) return { error: 'acknowledgement of a message that was not delivered to the sender' };
    if (message.status < STATUS.RECEIVED) return { error: 'acknowledgement before delivery' };
    if (!(await this.messages.setStatus(id, STATUS.VIEWED))) return { message };
    const viewed = await this.messages.byId(id);
    if (viewed.is_internal) {
      this.toPair(viewed.author_id, viewer, viewed);
      this.toPair(viewer, viewed.author_id, viewed);
    } else {
      this.toOwn(viewed.author_id, viewed);
      this.toOwn(viewer, viewed);
    }
    return { message: viewed };
  }

  // Message `message` to `user`'s sockets on the namespace of `nsId`.
  toPair(nsId, user, message) { this.toUser(nsId, user, 'getMessageSR', [{ data: message }]); }

  toOwn(user, message) { this.toPair(user, user, message); }

  // Message `message` to each user of `users` on its own namespace, through the fan-out.
  // Each other process delivers it to the members of the author's room that it holds.
  toOwnAll(users, message) {
    const json = JSON.stringify(['getMessageSR', { data: message }]);
    this.toLocalOwn(users, json);
    if (this.bus && this.directory.roomElsewhere(message.author_id)) this.bus.send({ t: 'room', author: message.author_id, json });
  }

  toLocalOwn(users, json) {
    const sockets = [];
    for (const u of users) for (const s of this.registry.sockets(u, u)) sockets.push(s);
    this.fanout.now(sockets, (s) => eventPacket(s.nsp.name, json));
  }

  // The users `user` is live with: everybody authorised on a namespace that `user` is
  // authorised on, `user` included when it is online.
  roomOf(user) {
    const room = new Set();
    for (const ns of this.directory.namespacesOf(user)) {
      for (const member of this.directory.members(ns)) room.add(member);
    }
    return [...room];
  }

  // Whether `user` is authorised on `target`'s namespace or shares one with `target`:
  // the peers a reaction of `user` may be about.
  shares(user, target) {
    return this.directory.namespacesOf(user).some((ns) => ns === target || this.directory.has(ns, target));
  }

  // Whether `a` and `b` are authorised on one namespace: a walk over the namespaces of
  // `b` (a few), never over a room.
  shareRoom(a, b) {
    return this.directory.namespacesOf(b).some((ns) => this.directory.has(ns, a));
  }

  // Whether `user` has a socket authorised on some namespace, in any process.
  online(user) { return this.directory.online(user); }

  // One event to everybody authorised on "/<nsId>" except `exceptUser`, encoded once;
  // `when` is the fan-out's 'now' or 'later'. Each other process holding members of the
  // room puts it into its own fan-out, the same way.
  toMembers(nsId, event, payload, exceptUser, when) {
    const json = JSON.stringify([event, payload]);
    this.toLocalMembers(nsId, json, exceptUser, when);
    this.toMembersElsewhere(nsId, json, exceptUser, when);
  }

  // The same to the members this process holds only.
  toLocalMembers(nsId, json, exceptUser, when) {
    const sockets = this.registry.socketsOn(nsId, exceptUser);
    if (!sockets.length) return;
    const packet = eventPacket(`/${nsId}`, json);
    this.fanout[when](sockets, () => packet);
  }

  toMembersElsewhere(nsId, json, exceptUser, when) {
    if (this.bus && this.directory.membersElsewhere(nsId)) this.bus.send({ t: 'members', ns: nsId, json, except: exceptUser, when });
  }

  // The "getAddPeerSA" packet of member `m` of "/<nsId>": from this process's views, or
  // from the view the process holding it sent, encoded once per view and room.
  announcementOf(m, nsId) {
    const local = this.views.announcement(m, nsId);
    if (local) return local;
    const view = this.directory.viewOf(m);
    if (!view) return null;
    let packets = this.remoteAnnouncements.get(view);
    if (!packets) this.remoteAnnouncements.set(view, packets = new Map());
    let packet = packets.get(nsId);
    if (!packet) {
      packet = eventPacket(`/${nsId}`, JSON.stringify(['getAddPeerSA', { data: view }]));
      if (packets.size >= 8) packets.clear();
      packets.set(nsId, packet);
    }
    return packet;
  }

  // Everybody joined to the peer's namespace, except the peer itself, whose client
  // already knows its own status.
  statusChanged(peerId, attrs) {
    this.views.merge(peerId, attrs);
    if (this.views.has(peerId)) this.directory.viewChanged(peerId, this.views.get(peerId));
    this.toMembers(peerId, 'getStatusESR', { data: { id: peerId, ...attrs } }, peerId, 'later');
  }

  // False when the animation is too heavy to relay.
  animation(resId, payload) {
    if (!this.relayable('getAnimationSR', [payload])) return false;
    this.toMembers(resId, 'getAnimationSR', payload, undefined, 'now');
    return true;
  }

  roomSize(peerId) { return this.directory.memberCount(peerId) - (this.directory.has(peerId, peerId) ? 1 : 0); }

  async cameOnline(user) {
    const peer = await this.peers.byId(user);
    if (peer && peer.status === 'offline') {
      await this.peers.update(user, { status: 'online' });
      this.statusChanged(user, { status: 'online' });
    }
  }

  scheduleOffline(user) {
    this.cancelOffline(user);
    const timer = this.timers.setTimeout(() => {
      this.offlineTimers.delete(user);
      this.track(this.wentOffline(user)).catch((err) => this.log(`socket: presence update failed: ${err.message}`));
    }, this.config.presenceGraceMs);
    if (timer && timer.unref) timer.unref();
    this.offlineTimers.set(user, timer);
  }

  // The grace after a user's last socket has passed; it is offline unless it came back,
  // to any process, while the store was asked.
  async wentOffline(user) {
    if (this.closed || this.directory.online(user)) return;
    const peer = await this.peers.byId(user);
    if (!peer || peer.status === 'offline' || this.directory.online(user) || this.closed) return;
    await this.peers.update(user, { status: 'offline' });
    this.statusChanged(user, { status: 'offline' });
    if (this.bus) this.bus.send({ t: 'went-offline', user });
    this.log('socket: user went offline after losing its connection');
  }

  cancelOffline(user) {
    const timer = this.offlineTimers.get(user);
    if (timer) this.timers.clearTimeout(timer);
    this.offlineTimers.delete(user);
  }

  // Signing out takes the rights of every socket that was authorised with the session.
  endSession(sid) {
    const key = sessionKey(sid);
    this.endLocalSession(key);
    if (this.bus) this.bus.send({ t: 'end-session', key });
  }

  endLocalSession(key) {
    // An authorisation looking its session up meanwhile looks it up again.
    this.sessionsEnded += 1;
    for (const socket of [...(this.bySid.get(key) || [])]) this.deauthorise(socket);
  }

  close() {
    this.closed = true;
    this.holds.close();
    this.directory.close();
    this.fanout.close();
    for (const timer of this.offlineTimers.values()) this.timers.clearTimeout(timer);
    this.offlineTimers.clear();
  }
}

module.exports = { Hub };
