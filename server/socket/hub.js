'use strict';
const { Registry } = require('./registry');
const { Holds } = require('./holds');
const { SocketSink } = require('./sink');
const { Fanout, eventPacket, writePackets } = require('./fanout');
const { Views } = require('./views');
const { publicView } = require('../db/peers');
const { readMessage, messageId, STATUS } = require('../db/messages');

const SET_EVENT = /^set[A-Za-z0-9]{1,60}$/;
// The direction code that ends an event name; "SR" (server to receiver) and "SA" (server
// announcement) name what only the server sends.
const DIRECTION = /(ESR|RSE|ES|SR|SA)$/;
const SERVER_DIRECTIONS = new Set(['SR', 'SA']);
// Presence goes out as "getStatusESR" when a user's own record changes; no client sends it.
const SERVER_ONLY = new Set(['setStatusESR']);

function serverOnly(event) {
  const direction = DIRECTION.exec(event);
  return SERVER_ONLY.has(event) || (direction !== null && SERVER_DIRECTIONS.has(direction[1]));
}

// One namespace per peer, "/<id>". A socket is anonymous until "setAuthSocket" names a
// live session; then an event "setX" that user A sends on "/B" reaches B's sockets on
// "/A" as "getX". Presence of a channel's room is the set of users authorised on it.
class Hub {
  constructor({ io, peers, sessions, messages, config, log }) {
    this.io = io;
    this.peers = peers;
    this.sessions = sessions;
    this.messages = messages;
    this.config = config;
    this.log = log;
    this.registry = new Registry();
    this.holds = new Holds({ ms: config.holdMs, max: config.holdMax, pairBytes: config.holdPairBytes,
      totalBytes: config.holdBytes, log, now: config.clock });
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
    peers.onChange = (row) => { if (this.views.has(row.id)) this.views.set(row.id, publicView(row)); };

    const nsps = io.of(/^\/[1-9]\d{0,14}$/);
    nsps.use((socket, next) => {
      if (!this.peers.byId(Number(socket.nsp.name.slice(1)))) return next(new Error('unknown peer'));
      next();
    });
    nsps.on('connection', (socket) => this.onConnection(socket));
  }

  onConnection(socket) {
    socket.data.owner = Number(socket.nsp.name.slice(1));
    socket.data.user = null;
    socket.data.sid = null;
    socket.onAny((event, ...args) => {
      if (this.closed) return;
      const ack = args.find((a) => typeof a === 'function');
      try {
        const result = this.onEvent(socket, event, args.filter((a) => typeof a !== 'function'));
        // A client that asks is told whether its session was accepted.
        if (event === 'setAuthSocket' && ack) ack({ ok: result === true });
      } catch (err) {
        this.log(`socket: event handling failed: ${err.message}`);
      }
    });
    socket.on('disconnect', () => this.deauthorise(socket));
  }

  onEvent(socket, event, args) {
    const payload = args[0];
    if (event === 'setAuthSocket') {
      this.record(socket, event, payload);
      return this.authorise(socket, payload);
    }
    // Refused before anything of it is kept.
    if (!socket.data.user) return this.log('socket: event before setAuthSocket dropped');
    if (typeof event !== 'string' || !SET_EVENT.test(event)) return this.log('socket: event of unknown kind dropped');
    if (serverOnly(event)) {
      this.record(socket, event, payload, 'server-only');
      return this.log(`socket: server-only event ${event} from user ${socket.data.user} refused`);
    }
    this.record(socket, event, payload);
    const from = socket.data.user;
    const to = socket.data.owner;
    if (event === 'setMessageES') {
      const attrs = payload && typeof payload === 'object' ? payload.data : undefined;
      const result = this.postMessage(from, to, attrs);
      if (result.error) this.log(`socket: setMessageES dropped: ${result.error}`);
      return;
    }
    if (from === to) return this.log('socket: event addressed to its own sender dropped');
    this.route(from, to, `get${event.slice(3)}`, args);
  }

  record(socket, event, payload, refused) {
    if (!this.sink) return;
    const keys = payload && typeof payload === 'object' && !Array.isArray(payload) ? Object.keys(payload).slice(0, 20) : [];
    const entry = { nsp: socket.nsp.name, event, user: socket.data.user, keys };
    if (event === 'setAuthSocket') {
      const sid = keys.includes('connect.sid') ? payload['connect.sid'] : undefined;
      const user = this.sessions.peerOf(sid);
      entry.user = user;
      entry.sid_valid = user !== null;
    } else {
      entry.payload = payload === undefined ? null : payload;
    }
    if (refused) entry.refused = refused;
    this.sink.record(entry);
  }

  authorise(socket, payload) {
    const sid = payload && typeof payload === 'object' ? payload['connect.sid'] : undefined;
    const user = this.sessions.peerOf(sid);
    if (user === null) {
      this.log('socket: setAuthSocket with an unknown session refused');
      this.deauthorise(socket);
      return false;
    }
    if (socket.data.user === user) return true;
    this.deauthorise(socket);
    const owner = socket.data.owner;
    socket.data.user = user;
    socket.data.sid = sid;
    if (!this.bySid.has(sid)) this.bySid.set(sid, new Set());
    this.bySid.get(sid).add(socket);
    this.cancelOffline(user);
    if (!this.registry.online(user)) {
      const row = this.peers.byId(user);
      if (row) this.views.set(user, publicView(row));
    }
    const first = this.registry.add(owner, user, socket);
    if (owner === user) this.cameOnline(user);
    // An owner coming back to its own channel learns who is waiting in it, too.
    if (first) this.announceJoin(owner, user);

    // Events that waited for this user to join the sender's namespace.
    for (const item of this.holds.take(user, owner)) {
      socket.emit(item.event, ...item.args);
      if (item.onDeliver) item.onDeliver();
    }
    if (owner === user) {
      for (const from of this.holds.sendersFor(user)) this.announce(from, user, true);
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
    if (last && owner !== user) {
      this.toMembers(owner, 'getRemovePeerSA', { data: { id: user } }, user, 'later');
    }
    if (!this.registry.online(user)) {
      this.views.delete(user);
      this.scheduleOffline(user);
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
    const pending = this.registry.members(channel);
    let next = 0;
    const slice = () => {
      if (this.closed) return;
      const mine = this.registry.sockets(channel, user);
      if (!mine.length) return;
      const end = Math.min(pending.length, next + this.config.introSlice);
      const packets = [];
      for (; next < end; next += 1) {
        const m = pending[next];
        const packet = m !== user && this.registry.has(channel, m) ? this.views.announcement(m, channel) : null;
        if (packet) packets.push(packet);
      }
      if (packets.length) for (const s of mine) writePackets(s.client, packets);
      if (next < pending.length) setImmediate(slice);
    };
    slice();
  }

  // The view of a peer to announce: from memory when it is online.
  viewOf(id) {
    const cached = this.views.get(id);
    if (cached) return cached;
    const row = this.peers.byId(id);
    return row ? publicView(row) : null;
  }

  // Tells user `to` (on its own namespace) about `from`, so its client loads `from` and
  // joins "/<from>".
  announce(from, to, force = false) {
    if (!force && !this.holds.shouldAnnounce(to, from)) return;
    const view = this.viewOf(from);
    if (!view) return;
    for (const s of this.registry.sockets(to, to)) s.emit('getAddPeerSA', { data: view });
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
    const targets = this.registry.sockets(from, to);
    if (targets.length) {
      for (const s of targets) s.emit(event, ...args);
      return;
    }
    if (this.holds.push(to, from, { event, args })) this.announce(from, to);
  }

  // Stores a chat message of `author` for peer `resId` and delivers it: a private one to
  // the addressee (on the author's namespace) and back to the author (on the addressee's);
  // a public one, which the author sends on its own namespace, to everybody in the
  // author's room, each on that user's own namespace, the author included. A record sent
  // back with a known id is an acknowledgement and never stored anew.
  postMessage(author, resId, attrs) {
    const id = messageId(attrs);
    if (id !== null) return this.acknowledge(author, resId, id);
    const parsed = readMessage(attrs, this.config.maxMessageBody);
    if (parsed.error) return parsed;
    if (!this.peers.byId(resId)) return { error: 'unknown peer' };
    if (!parsed.message.is_internal && resId !== author) return { error: 'public messages go on the author\'s own namespace' };
    let message = this.messages.add(author, resId, parsed.message);
    if (!message.is_internal) {
      const others = this.roomOf(author).filter((u) => u !== author);
      if (others.length && this.messages.setStatus(message.id, STATUS.RECEIVED)) message = this.messages.byId(message.id);
      // The author's echo first: it waits for nobody else's copy.
      this.toOwn(author, message);
      this.toOwnAll(others, message);
      return { message };
    }
    if (author === resId) {
      this.toPair(author, author, message);
      return { message };
    }
    const targets = this.registry.sockets(author, resId);
    if (targets.length) {
      if (this.messages.setStatus(message.id, STATUS.RECEIVED)) message = this.messages.byId(message.id);
      this.toPair(author, resId, message);
    } else {
      // Held until the addressee joins; the author learns the delivery then.
      const onDeliver = () => this.delivered(message.id);
      if (this.holds.push(resId, author, { event: 'getMessageSR', args: [{ data: message }], onDeliver })) this.announce(author, resId);
    }
    this.toPair(resId, author, message);
    return { message };
  }

  // A held private message reached its addressee.
  delivered(id) {
    if (!this.messages.setStatus(id, STATUS.RECEIVED)) return;
    const message = this.messages.byId(id);
    if (message) this.toPair(message.res_id, message.author_id, message);
  }

  // `viewer` sent back message `id` on the namespace of `owner`: the record is viewed
  // when the viewer is the one it was delivered to (the addressee of a private message,
  // on the author's namespace; anyone in the author's room for a public one, on the
  // viewer's own namespace). The author and the viewer get the new status.
  acknowledge(viewer, owner, id) {
    const message = Number.isNaN(id) ? null : this.messages.byId(id);
    if (!message) return { error: 'unknown message id' };
    let allowed;
    if (message.is_internal) allowed = message.res_id === viewer && message.author_id === owner && viewer !== owner;
    else allowed = owner === viewer && message.author_id !== viewer && this.shareRoom(message.author_id, viewer);
    if (!allowed) return { error: 'acknowledgement of a message that was not delivered to the sender' };
    if (message.status < STATUS.RECEIVED) return { error: 'acknowledgement before delivery' };
    if (!this.messages.setStatus(id, STATUS.VIEWED)) return { message };
    const viewed = this.messages.byId(id);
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
  toPair(nsId, user, message) {
    for (const s of this.registry.sockets(nsId, user)) s.emit('getMessageSR', { data: message });
  }

  toOwn(user, message) { this.toPair(user, user, message); }

  // Message `message` to each user of `users` on its own namespace, through the fan-out.
  toOwnAll(users, message) {
    const sockets = [];
    for (const u of users) for (const s of this.registry.sockets(u, u)) sockets.push(s);
    const json = JSON.stringify(['getMessageSR', { data: message }]);
    this.fanout.now(sockets, (s) => eventPacket(s.nsp.name, json));
  }

  // The users `user` is live with: everybody authorised on a namespace that `user` is
  // authorised on, `user` included when it is online.
  roomOf(user) {
    const room = new Set();
    for (const socket of this.registry.socketsOf(user)) {
      for (const member of this.registry.members(socket.data.owner)) room.add(member);
    }
    return [...room];
  }

  // Whether `user` is authorised on `target`'s namespace or shares one with `target`:
  // the peers a reaction of `user` may be about.
  shares(user, target) {
    return this.registry.socketsOf(user).some((s) => s.data.owner === target
      || this.registry.has(s.data.owner, target));
  }

  // Whether `a` and `b` are authorised on one namespace: a walk over the namespaces of
  // `b` (a few), never over a room.
  shareRoom(a, b) {
    for (const socket of this.registry.socketsOf(b)) {
      if (this.registry.has(socket.data.owner, a)) return true;
    }
    return false;
  }

  // One event to everybody authorised on "/<nsId>" except `exceptUser`, encoded once;
  // `when` is the fan-out's 'now' or 'later'.
  toMembers(nsId, event, payload, exceptUser, when) {
    const sockets = this.registry.socketsOn(nsId, exceptUser);
    if (!sockets.length) return;
    const packet = eventPacket(`/${nsId}`, JSON.stringify([event, payload]));
    this.fanout[when](sockets, () => packet);
  }

  // Everybody joined to the peer's namespace, except the peer itself, whose client
  // already knows its own status.
  statusChanged(peerId, attrs) {
    this.views.merge(peerId, attrs);
    this.toMembers(peerId, 'getStatusESR', { data: { id: peerId, ...attrs } }, peerId, 'later');
  }

  // False when the animation is too heavy to relay.
  animation(resId, payload) {
    if (!this.relayable('getAnimationSR', [payload])) return false;
    this.toMembers(resId, 'getAnimationSR', payload, undefined, 'now');
    return true;
  }

  roomSize(peerId) { return this.registry.memberCount(peerId) - (this.registry.has(peerId, peerId) ? 1 : 0); }

  cameOnline(user) {
    const peer = this.peers.byId(user);
    if (peer && peer.status === 'offline') {
      this.peers.update(user, { status: 'online' });
      this.statusChanged(user, { status: 'online' });
    }
  }

  scheduleOffline(user) {
    this.cancelOffline(user);
    const timer = this.timers.setTimeout(() => {
      this.offlineTimers.delete(user);
      if (this.registry.online(user)) return;
      const peer = this.peers.byId(user);
      if (!peer || peer.status === 'offline') return;
      this.peers.update(user, { status: 'offline' });
      this.statusChanged(user, { status: 'offline' });
      this.log('socket: user went offline after losing its connection');
    }, this.config.presenceGraceMs);
    if (timer && timer.unref) timer.unref();
    this.offlineTimers.set(user, timer);
  }

  cancelOffline(user) {
    const timer = this.offlineTimers.get(user);
    if (timer) this.timers.clearTimeout(timer);
    this.offlineTimers.delete(user);
  }

  // Signing out takes the rights of every socket that was authorised with the session.
  endSession(sid) {
    for (const socket of [...(this.bySid.get(sid) || [])]) this.deauthorise(socket);
  }

  close() {
    this.closed = true;
    this.holds.close();
    this.fanout.close();
    for (const timer of this.offlineTimers.values()) this.timers.clearTimeout(timer);
    this.offlineTimers.clear();
  }
}

module.exports = { Hub };
