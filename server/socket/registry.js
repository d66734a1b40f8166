'use strict';
// Who is authorised on which peer namespace: namespace id -> user id -> sockets.
class Registry {
  constructor() {
    this.byNs = new Map();
    this.byUser = new Map();
  }

  // True when this is the user's first socket on the namespace (the user joined it).
  add(nsId, userId, socket) {
    if (!this.byNs.has(nsId)) this.byNs.set(nsId, new Map());
    const users = this.byNs.get(nsId);
    if (!users.has(userId)) users.set(userId, new Set());
    const set = users.get(userId);
    const first = set.size === 0;
    set.add(socket);
    if (!this.byUser.has(userId)) this.byUser.set(userId, new Set());
    this.byUser.get(userId).add(socket);
    return first;
  }

  // True when the user has no socket left on the namespace (the user left it).
  remove(nsId, userId, socket) {
    const users = this.byNs.get(nsId);
    const set = users && users.get(userId);
    if (!set || !set.delete(socket)) return false;
    const all = this.byUser.get(userId);
    if (all) {
      all.delete(socket);
      if (all.size === 0) this.byUser.delete(userId);
    }
    if (set.size > 0) return false;
    users.delete(userId);
    if (users.size === 0) this.byNs.delete(nsId);
    return true;
  }

  sockets(nsId, userId) {
    const users = this.byNs.get(nsId);
    const set = users && users.get(userId);
    return set ? [...set] : [];
  }

  members(nsId) {
    const users = this.byNs.get(nsId);
    return users ? [...users.keys()] : [];
  }

  memberCount(nsId) {
    const users = this.byNs.get(nsId);
    return users ? users.size : 0;
  }

  has(nsId, userId) {
    const users = this.byNs.get(nsId);
    return !!users && users.has(userId);
  }

  // Every socket authorised on the namespace, but those of `exceptUser`.
  socketsOn(nsId, exceptUser) {
    const users = this.byNs.get(nsId);
    const out = [];
    if (!users) return out;
    for (const [user, set] of users) {
      if (user === exceptUser) continue;
      for (const socket of set) out.push(socket);
    }
    return out;
  }

  socketsOf(userId) { return [...(this.byUser.get(userId) || [])]; }

  online(userId) { return this.byUser.has(userId); }
}

module.exports = { Registry };
