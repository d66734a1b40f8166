'use strict';
// Who is on which peer namespace across every server process of a deployment, as users
// (the sockets stay with the process that holds them, in its Registry). Each process
// keeps a copy: its own entries, and those the others announce on the cluster bus. The
// copy answers at once, so routing never waits on the network; what it may miss is the
// bus's latency (an event routed in the few milliseconds before a join arrives is held,
// as it would be for a user that had not joined yet).
//
// A process says "join"/"leave" for its users' first and last socket on a namespace, a
// newcomer asks the others for their entries ("hello", answered by "state"), and each
// sends a beat every `beatMs`; a process not heard of for `lostMs` is taken as gone
// (killed, cut off), its entries are dropped and `onLost(ns, user)` is called for each
// user that is then on that namespace nowhere else.
class Directory {
  // localView(user): the view of a user of this process, sent with its entries.
  constructor({ node, bus = null, beatMs = 1000, lostMs = 5000, log, onLost = () => {}, onJoin = () => {}, localView = () => null }) {
    Object.assign(this, { node, bus, beatMs, lostMs, log, onLost, onJoin, localView });
    this.count = new Map(); // ns -> user -> processes with the user on ns
    this.byUser = new Map(); // user -> ns -> processes with the user on ns
    this.nodes = new Map(); // process -> { seen, entries: ns -> Set(user) }
    this.views = new Map(); // user -> public view, as the process holding it sent it
    this.nodes.set(node, { seen: Infinity, entries: new Map() });
    if (!bus) return;
    bus.on((msg) => this.receive(msg));
    this.timer = setInterval(() => this.beat(), beatMs);
    this.timer.unref();
  }

  // Asks the others for their entries and gives ours (none yet at the first start; after
  // a lost connection to Redis, what they may have missed).
  start() {
    if (!this.bus) return;
    this.bus.send({ t: 'hello', node: this.node });
    this.sendState();
  }

  // The user's first socket on `ns` in this process; true when it is the first anywhere.
  join(ns, user, view) {
    const first = this.insert(this.node, ns, user);
    if (this.bus) this.bus.send({ t: 'join', node: this.node, ns, user, view });
    return first;
  }

  // The user's last socket on `ns` in this process left; true when it is gone everywhere.
  leave(ns, user) {
    const last = this.remove(this.node, ns, user);
    if (this.bus) this.bus.send({ t: 'leave', node: this.node, ns, user });
    return last;
  }

  // A user's public view changed (its status, its record) in this process.
  viewChanged(user, view) {
    if (this.bus) this.bus.send({ t: 'view', node: this.node, user, view });
  }

  // Whether another process holds a socket of `user` on `ns`.
  elsewhere(ns, user) {
    const users = this.count.get(ns);
    const n = users ? users.get(user) || 0 : 0;
    const mine = this.nodes.get(this.node).entries.get(ns);
    return n > (mine && mine.has(user) ? 1 : 0);
  }

  has(ns, user) {
    const users = this.count.get(ns);
    return !!users && users.has(user);
  }

  members(ns) {
    const users = this.count.get(ns);
    return users ? [...users.keys()] : [];
  }

  memberCount(ns) {
    const users = this.count.get(ns);
    return users ? users.size : 0;
  }

  // The namespaces `user` is on, in any process.
  namespacesOf(user) {
    const spaces = this.byUser.get(user);
    return spaces ? [...spaces.keys()] : [];
  }

  online(user) { return this.byUser.has(user); }

  // Whether another process holds a member of `ns` (a room-wide event must go there too).
  membersElsewhere(ns) {
    for (const [node, { entries }] of this.nodes) if (node !== this.node && entries.has(ns)) return true;
    return false;
  }

  // Whether another process holds a member of a namespace that `user` is on.
  roomElsewhere(user) { return this.namespacesOf(user).some((ns) => this.membersElsewhere(ns)); }

  viewOf(user) { return this.views.get(user) || null; }

  // Whether this process is the one that acts for the deployment where one must (the
  // offline status of a lost process's users): the lowest live id.
  leads() {
    for (const node of this.nodes.keys()) if (node < this.node) return false;
    return true;
  }

  insert(node, ns, user) {
    const { entries } = this.nodes.get(node);
    if (!entries.has(ns)) entries.set(ns, new Set());
    if (entries.get(ns).has(user)) return false;
    entries.get(ns).add(user);
    if (!this.count.has(ns)) this.count.set(ns, new Map());
    const users = this.count.get(ns);
    const n = (users.get(user) || 0) + 1;
    users.set(user, n);
    if (!this.byUser.has(user)) this.byUser.set(user, new Map());
    this.byUser.get(user).set(ns, n);
    return n === 1;
  }

  remove(node, ns, user) {
    const entry = this.nodes.get(node);
    const set = entry && entry.entries.get(ns);
    if (!set || !set.delete(user)) return false;
    if (set.size === 0) entry.entries.delete(ns);
    const users = this.count.get(ns);
    const spaces = this.byUser.get(user);
    const n = users.get(user) - 1;
    if (n > 0) {
      users.set(user, n);
      spaces.set(ns, n);
      return false;
    }
    users.delete(user);
    if (users.size === 0) this.count.delete(ns);
    spaces.delete(ns);
    if (spaces.size === 0) this.byUser.delete(user);
    if (node !== this.node && !this.online(user)) this.views.delete(user);
    return true;
  }

  // What another process said. Messages of one process arrive in the order it sent them.
  receive(msg) {
    if (!msg || typeof msg !== 'object' || typeof msg.node !== 'string' || msg.node === this.node) return;
    if (msg.t === 'hello') {
      this.known(msg.node);
      return this.sendState();
    }
    if (msg.t === 'state') return this.replace(msg);
    if (msg.t === 'bye') return this.drop(msg.node, 'stopped');
    if (!this.nodes.has(msg.node)) {
      // A process we have no entries of (we started after its hello, or dropped it while
      // it was cut off): its entries come with the state it sends when asked.
      this.known(msg.node);
      this.bus.send({ t: 'ask', node: this.node, of: msg.node });
      if (msg.t === 'beat') return;
    }
    this.nodes.get(msg.node).seen = Date.now();
    if (msg.t === 'ask' && msg.of === this.node) this.sendState();
    else if (msg.t === 'join') {
      if (msg.view) this.views.set(msg.user, msg.view);
      this.insert(msg.node, msg.ns, msg.user);
      this.onJoin(msg.ns, msg.user);
    } else if (msg.t === 'leave') {
      if (this.remove(msg.node, msg.ns, msg.user)) this.onLost(msg.ns, msg.user, false);
    } else if (msg.t === 'view' && msg.view) {
      if (this.views.has(msg.user)) this.views.set(msg.user, msg.view);
    }
  }

  known(node) {
    if (!this.nodes.has(node)) this.nodes.set(node, { seen: Date.now(), entries: new Map() });
  }

  sendState() {
    const { entries } = this.nodes.get(this.node);
    const views = [];
    const list = [];
    for (const [ns, users] of entries) list.push([ns, [...users]]);
    const users = new Set();
    for (const set of entries.values()) for (const u of set) users.add(u);
    for (const u of users) {
      const view = this.localView(u);
      if (view) views.push([u, view]);
    }
    this.bus.send({ t: 'state', node: this.node, entries: list, views });
  }

  // Another process's whole set of entries, in place of what we had of it.
  replace(msg) {
    if (!Array.isArray(msg.entries)) return;
    this.known(msg.node);
    const entry = this.nodes.get(msg.node);
    entry.seen = Date.now();
    for (const [u, view] of msg.views || []) this.views.set(u, view);
    const next = new Map(msg.entries.map(([ns, users]) => [ns, new Set(users)]));
    for (const [ns, users] of [...entry.entries]) {
      for (const u of [...users]) if (!(next.get(ns) || new Set()).has(u) && this.remove(msg.node, ns, u)) this.onLost(ns, u, false);
    }
    for (const [ns, users] of next) for (const u of users) if (this.insert(msg.node, ns, u)) this.onJoin(ns, u);
  }

  beat() {
    this.bus.send({ t: 'beat', node: this.node });
    const limit = Date.now() - this.lostMs;
    for (const [node, entry] of [...this.nodes]) {
      if (node !== this.node && entry.seen < limit) this.drop(node, `silent for ${this.lostMs} ms`);
    }
  }

  // A process that is gone: its users leave where they are nowhere else.
  drop(node, why) {
    const entry = this.nodes.get(node);
    if (!entry || node === this.node) return;
    this.log(`cluster: process ${node} ${why}, its users dropped`);
    const lost = [];
    for (const [ns, users] of entry.entries) for (const u of users) lost.push([ns, u]);
    for (const [ns, u] of lost) if (this.remove(node, ns, u)) this.onLost(ns, u, true);
    this.nodes.delete(node);
  }

  // A process that stops says so, so the others need not wait for its silence.
  close() {
    if (this.timer) clearInterval(this.timer);
    if (this.bus && !this.closed) this.bus.send({ t: 'bye', node: this.node });
    this.closed = true;
  }
}

module.exports = { Directory };
