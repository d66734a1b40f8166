'use strict';
const fs = require('fs');
const http = require('http');
const express = require('express');
const { Server } = require('socket.io');
const { openStore, seedOnce } = require('./db/open');
const { Peers } = require('./db/peers');
const { Messages } = require('./db/messages');
const { Attachments } = require('./db/attachments');
const { Sessions, requireSession } = require('./http/session');
const { WebTokens } = require('./http/tokens');
const { notFound, errorHandler } = require('./http/errors');
const { Hub } = require('./socket/hub');
const { ensureMedia } = require('./sample/media');
const { seed, sampleIds } = require('./sample/seed');
const { sinkRoutes, createRecordings } = require('./routes/sinks');
const { sourceResolver } = require('./http/limits/source-address');
const { watchBackPressure } = require('./socket/back-pressure');
const { Guests } = require('./db/guests');
const { MediaCheck } = require('./http/media-check');
const { createAdapter } = require('@socket.io/redis-adapter');
const { ClusterBus } = require('./shared/bus');
const { RedisWebTokens } = require('./shared/tokens');
const { counterFactory } = require('./shared/limits');

// Builds the whole server over one data folder and its store (the SQLite file there, or
// PostgreSQL at DATABASE_URL); resolves once the store is ready. Nothing listens until
// listen(), after ready(). `shared`: the Redis connections (shared/connect.js) when
// several processes serve one deployment, null for one process alone.
async function createServer(config, log = (line) => console.log(line), shared = null) {
  fs.mkdirSync(config.dataDir, { recursive: true });
  const mediaDir = ensureMedia(config.mediaCache, sampleIds());
  const db = await openStore({ dataDir: config.dataDir, databaseUrl: config.databaseUrl, databasePool: config.databasePool, log });
  const attachments = new Attachments(db, config.dataDir);
  try {
    if (await seedOnce(db, (tx) => seed(tx, attachments, mediaDir, config.sampleChannels))) log('sample data loaded');
  } catch (err) {
    await db.close().catch(() => {});
    throw err;
  }
  const peers = new Peers(db);
  const messages = new Messages(db);
  // One clock for every limit and lifetime; tests hand in one they move by hand.
  const now = config.clock || Date.now;
  const sessions = new Sessions(db, now);
  const tokens = shared ? new RedisWebTokens(shared, config.tokenTtlMs, now) : new WebTokens(config.tokenTtlMs, now);
  const counter = counterFactory(shared, now);
  const sourceOf = sourceResolver(config.trustedProxies);

  const app = express();
  app.disable('x-powered-by');
  app.set('etag', false);
  const httpServer = http.createServer(app);
  // Behind a front end that sends each request to any process, a connection must stay on
  // one: a WebSocket does, long-polling's separate requests would not, so several
  // processes take WebSocket connections only (as the desktop client makes them). No
  // compression: it would be paid per receiver for every room-wide event, and room-wide
  // events are written as frames made once (socket/fanout.js).
  const io = new Server(httpServer, { path: '/socket.io/', serveClient: false, maxHttpBufferSize: 1e6, perMessageDeflate: false,
    ...(shared ? { transports: ['websocket'] } : {}) });
  if (shared) io.adapter(clusterAdapter(shared, io.adapter()));
  const bus = shared ? new ClusterBus(io, shared.pub) : null;
  watchBackPressure(io.engine, config.relayQueueBytes, log);
  const hub = new Hub({ io, peers, sessions, messages, config, log, shared, bus });
  const recordings = createRecordings(config);
  const mediaCheck = new MediaCheck({ log });
  const deps = { db, peers, sessions, messages, attachments, tokens, hub, config, log, mediaDir, recordings, sourceOf, now, mediaCheck, counter, shared };
  const guests = new Guests(db);
  const expireGuests = async () => {
    const { expired, removed } = await guests.expire(now() - config.guestTtlMs, (id) => hub.online(id));
    if (expired) log(`auth: ${expired} unused guests expired (${removed} removed)`);
  };
  const sweepGuests = () => expireGuests().catch((err) => log(`auth: guest expiry failed: ${err.message}`));
  const guestSweep = config.guestSweepMs ? setInterval(sweepGuests, config.guestSweepMs) : null;
  if (guestSweep) guestSweep.unref();
  log(config.webSignIn
    ? 'web sign-in: on, tokens for the sample accounts need no password (WEB_SIGNIN=0 turns it off)'
    : 'web sign-in: off, the server listens beyond loopback (WEB_SIGNIN=1 turns it on)');

  app.use(sinkRoutes(deps));
  app.use(express.json({ limit: config.jsonLimit, type: ['application/json', 'application/*+json'] }));
  app.use(express.urlencoded({ extended: true, limit: config.jsonLimit, parameterLimit: 200 }));
  app.use(sessions.middleware());
  app.use(require('./routes/public')(deps));
  app.use(require('./routes/auth')(deps));
  app.use(require('./routes/phone')(deps));
  // Attachment file bytes are public; the router checks the session for everything else.
  app.use(require('./routes/attachments')(deps));
  const secured = express.Router();
  secured.use(requireSession);
  for (const name of ['peers', 'lists', 'tags', 'catalogue', 'search', 'room', 'dialers', 'settings', 'publicities']) {
    secured.use(require(`./routes/${name}`)(deps));
  }
  app.use((req, res, next) => {
    // Unknown paths answer 404 even without a session, so a typo never looks like a refusal.
    if (isKnownPath(req.path)) return secured(req, res, next);
    next();
  });
  app.use(notFound);
  app.use(errorHandler(log));

  // Resolves once the other processes can be heard (the adapter's subscriptions are made:
  // the subscriber connection answers in order, so one more subscription answering means
  // the earlier ones were made) and they were asked for who is where.
  async function ready() {
    if (!shared) return;
    await shared.sub.subscribe('mirava-ready', () => {});
    hub.directory.start();
    // Back from a lost connection to Redis (its subscriptions are made again): what was
    // said meanwhile is gone, so every process tells its whole state again.
    shared.sub.on('ready', () => hub.directory.start());
  }

  function close() {
    if (guestSweep) clearInterval(guestSweep);
    mediaCheck.close();
    hub.close();
    return new Promise((resolve) => { io.close(resolve); })
      .then(() => hub.idle())
      .then(() => db.close())
      .then(() => (shared ? shared.close() : undefined));
  }

  return { app, httpServer, io, db, hub, close, ready, expireGuests, mediaDir };
}

// The Redis adapter on the main namespace, which carries the processes' bus; the peer
// namespaces ("/<id>", one per user online) keep socket.io's in-memory one, since the
// hub sends their events over that bus itself. A Redis adapter each would subscribe one
// pattern per namespace and process, and Redis matches every pattern on every message.
function clusterAdapter(shared, InMemory) {
  const redis = createAdapter(shared.pub, shared.sub, { key: 'mirava-socket.io' });
  return function adapterFor(nsp) { return nsp.name === '/' ? redis(nsp) : new InMemory(nsp); };
}

const KNOWN = /^\/(peers|lists|tags|categories|info|search|room\/channel|dialers|settings|publicities)(\/|$)/;
function isKnownPath(p) { return KNOWN.test(p); }

module.exports = { createServer };
