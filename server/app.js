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

// Builds the whole server over one data folder and its store (the SQLite file there, or
// PostgreSQL at DATABASE_URL); resolves once the store is ready. Nothing listens until
// listen().
async function createServer(config, log = (line) => console.log(line)) {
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
  const tokens = new WebTokens(config.tokenTtlMs, now);
  const sourceOf = sourceResolver(config.trustedProxies);

  const app = express();
  app.disable('x-powered-by');
  app.set('etag', false);
  const httpServer = http.createServer(app);
  const io = new Server(httpServer, { path: '/socket.io/', serveClient: false, maxHttpBufferSize: 1e6 });
  watchBackPressure(io.engine, config.relayQueueBytes, log);
  const hub = new Hub({ io, peers, sessions, messages, config, log });
  const recordings = createRecordings(config);
  const mediaCheck = new MediaCheck({ log });
  const deps = { db, peers, sessions, messages, attachments, tokens, hub, config, log, mediaDir, recordings, sourceOf, now, mediaCheck };
  const guests = new Guests(db);
  const expireGuests = async () => {
    const { expired, removed } = await guests.expire(now() - config.guestTtlMs, (id) => hub.registry.online(id));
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

  function close() {
    if (guestSweep) clearInterval(guestSweep);
    mediaCheck.close();
    hub.close();
    return new Promise((resolve) => { io.close(resolve); }).then(() => hub.idle()).then(() => db.close());
  }

  return { app, httpServer, io, db, hub, close, expireGuests, mediaDir };
}

const KNOWN = /^\/(peers|lists|tags|categories|info|search|room\/channel|dialers|settings|publicities)(\/|$)/;
function isKnownPath(p) { return KNOWN.test(p); }

module.exports = { createServer };
