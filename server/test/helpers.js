'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { Manager } = require('socket.io-client');
const { loadConfig } = require('../config');
const { createServer } = require('../app');

// The PostgreSQL that test/postgres.js started for this run, if any: every server then
// gets a fresh database of its own there instead of a SQLite file.
const POSTGRES = process.env.MIRAVA_TEST_POSTGRES || null;
let databases = 0;

// A fresh, empty database on the test PostgreSQL; resolves with its URL and a drop().
async function freshDatabase() {
  const { Client } = require('pg');
  const name = `mirava_${process.pid}_${databases += 1}`;
  const admin = async (sql) => {
    const c = new Client({ connectionString: POSTGRES });
    await c.connect();
    try { await c.query(sql); } finally { await c.end(); }
  };
  await admin(`CREATE DATABASE ${name}`);
  const url = new URL(POSTGRES);
  url.pathname = `/${name}`;
  return { url: url.toString(), drop: () => admin(`DROP DATABASE IF EXISTS ${name} WITH (FORCE)`) };
}

// The engine the servers of this run store into.
const engine = POSTGRES ? 'postgres' : 'sqlite';

// One server over a fresh data folder (and, on PostgreSQL, a fresh database) on a free
// loopback port.
async function startServer(overrides = {}) {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirava-server-test-'));
  const lines = [];
  const database = POSTGRES && !('databaseUrl' in overrides) ? await freshDatabase() : null;
  const config = loadConfig({ port: 0, host: '127.0.0.1', dataDir, presenceGraceMs: 200, holdMs: 3000, passwordRefusalDelayMs: 0,
    databaseUrl: database ? database.url : null, ...overrides });
  const server = await createServer(config, (line) => lines.push(line));
  await new Promise((resolve) => server.httpServer.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.httpServer.address().port}`;
  const clients = [];
  return {
    url,
    lines,
    server,
    config,
    client(user, options) {
      const c = new Client(url, user, options);
      clients.push(c);
      return c;
    },
    async stop() {
      for (const c of clients) c.close();
      await server.close();
      await new Promise((resolve) => server.httpServer.close(resolve));
      fs.rmSync(dataDir, { recursive: true, force: true });
      if (database) await database.drop();
    },
  };
}

async function request(url, method, pathName, { cookie, json, body, headers = {} } = {}) {
  const h = { Accept: 'application/json', 'X-Requested-With': 'XMLHttpRequest', ...headers };
  if (cookie) h.Cookie = cookie;
  let payload = body;
  if (json !== undefined) {
    h['Content-Type'] = 'application/json';
    payload = typeof json === 'string' ? json : JSON.stringify(json);
  }
  const res = await fetch(url + pathName, { method, headers: h, body: payload });
  const text = await res.text();
  let data = null;
  try { data = text ? JSON.parse(text) : null; } catch { data = text; }
  return { status: res.status, data, headers: res.headers };
}

// The same request sent from another loopback address (127.0.0.2, 127.0.0.3, ...), as a
// second machine would: the server counts its limits per source address.
function requestFrom(from, url, method, pathName, { cookie, json, headers = {} } = {}) {
  const h = { Accept: 'application/json', 'X-Requested-With': 'XMLHttpRequest', ...headers };
  if (cookie) h.Cookie = cookie;
  const payload = json === undefined ? null : Buffer.from(JSON.stringify(json));
  if (payload) {
    h['Content-Type'] = 'application/json';
    h['Content-Length'] = payload.length;
  }
  return new Promise((resolve, reject) => {
    const req = http.request(url + pathName, { method, headers: h, localAddress: from, agent: false }, (res) => {
      const parts = [];
      res.on('data', (c) => parts.push(c));
      res.on('end', () => {
        const text = Buffer.concat(parts).toString();
        let data = null;
        try { data = text ? JSON.parse(text) : null; } catch { data = text; }
        resolve({ status: res.statusCode, data, headers: res.headers });
      });
    });
    req.on('error', reject);
    req.end(payload);
  });
}

async function signIn(url, credentials) {
  const res = await request(url, 'POST', '/auth', { json: credentials });
  if (res.status !== 200) throw new Error(`sign-in failed: ${res.status}`);
  const cookie = res.headers.get('set-cookie').split(';')[0];
  return { peer: res.data, sid: res.data['connect.sid'], cookie };
}

// A signed-in user with one socket.io connection (one Manager) carrying its namespaces,
// like the desktop client does. Every received event is kept per namespace.
class Client {
  // reconnect: the connection comes back after it is lost, as the desktop client's does;
  // transports: the desktop client's WebSocket, or long-polling.
  constructor(url, user, { reconnect = false, transports = ['websocket'] } = {}) {
    this.url = url;
    this.user = user;
    this.manager = new Manager(url, { transports, reconnection: reconnect, reconnectionDelay: 50, reconnectionDelayMax: 250, path: '/socket.io/' });
    this.sockets = new Map();
    this.events = [];
    this.waiters = [];
  }

  async signIn(credentials) {
    Object.assign(this, await signIn(this.url, credentials));
    return this;
  }

  http(method, pathName, options = {}) { return request(this.url, method, pathName, { cookie: this.cookie, ...options }); }

  // Joins "/<id>" and, unless told otherwise, authorises it with the session id.
  async join(id, { auth = true } = {}) {
    const nsp = `/${id}`;
    const socket = this.manager.socket(nsp);
    this.sockets.set(nsp, socket);
    socket.onAny((event, payload) => {
      const entry = { nsp, event, payload };
      this.events.push(entry);
      this.waiters = this.waiters.filter((w) => !(w.match(entry) && (w.resolve(entry), true)));
    });
    await new Promise((resolve, reject) => {
      socket.once('connect', resolve);
      socket.once('connect_error', reject);
    });
    if (auth) await this.authorise(id);
    return socket;
  }

  // Resolves with the server's answer ({ ok }) once it has handled the session.
  authorise(id, sid = this.sid) {
    return this.socket(id).timeout(5000).emitWithAck('setAuthSocket', { 'connect.sid': sid });
  }

  socket(id) { return this.sockets.get(`/${id}`); }

  emit(id, event, payload) { this.socket(id).emit(event, payload); }

  leave(id) {
    this.socket(id).disconnect();
    this.sockets.delete(`/${id}`);
  }

  received(event, nsp) { return this.events.filter((e) => e.event === event && (nsp === undefined || e.nsp === `/${nsp}`)); }

  waitFor(event, nsp, predicate = () => true, ms = 2000) {
    const match = (e) => e.event === event && (nsp === undefined || e.nsp === `/${nsp}`) && predicate(e.payload);
    const seen = this.events.find(match);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`${this.user}: no ${event} on /${nsp} within ${ms} ms`)), ms);
      this.waiters.push({ match, resolve: (e) => { clearTimeout(timer); resolve(e); } });
    });
  }

  close() {
    for (const s of this.sockets.values()) s.disconnect();
    this.manager.engine && this.manager.engine.close();
  }
}

// Lets in-flight socket packets land; loopback needs only a few milliseconds.
function settle(ms = 60) { return new Promise((resolve) => setTimeout(resolve, ms)); }

// Timers that run only when the test fires them (the server's presence grace), so a test
// says "the grace period is over" instead of waiting it out.
function manualTimers() {
  let next = 1;
  const pending = new Map();
  let waiting = [];
  return {
    setTimeout(fn) {
      const id = next++;
      pending.set(id, fn);
      for (const resolve of waiting) resolve();
      waiting = [];
      return id;
    },
    clearTimeout(id) { pending.delete(id); },
    pending() { return pending.size; },
    // Resolves once a timer is armed (at once if one is).
    armed() { return pending.size ? Promise.resolve() : new Promise((resolve) => waiting.push(resolve)); },
    fireAll() {
      const due = [...pending.values()];
      pending.clear();
      for (const fn of due) fn();
    },
  };
}

// A clock the test moves (the server's limits and lifetimes read it), so windows of
// minutes pass at once.
function manualClock() {
  let at = 1_000_000;
  const now = () => at;
  now.advance = (ms) => { at += ms; };
  return now;
}

module.exports = { engine, freshDatabase, manualClock, startServer, request, requestFrom, signIn, settle, manualTimers, Client };
