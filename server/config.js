'use strict';
const path = require('path');

const problems = [];

function int(name, fallback, max = Number.MAX_SAFE_INTEGER) {
  const raw = process.env[name];
  if (raw === undefined || raw === '') return fallback;
  const value = Number(raw);
  if (Number.isInteger(value) && value >= 0 && value <= max) return value;
  problems.push(`${name} must be a whole number from 0 to ${max}`);
  return fallback;
}

// A comma-separated list; empty entries are dropped.
function list(name) {
  return (process.env[name] || '').split(',').map((v) => v.trim()).filter(Boolean);
}

function isLoopback(host) { return /^(127\.|::1$|localhost$)/.test(host); }

// Every knob comes from the environment so tests can shorten the timings.
function loadConfig(overrides = {}) {
  const host = process.env.HOST || '127.0.0.1';
  return {
    host,
    // The read-back of recorded requests and socket events is for tests on loopback;
    // a server reachable from elsewhere offers it only when asked to (SINKS=1).
    sinks: process.env.SINKS ? process.env.SINKS === '1' : isLoopback(host),
    // Each read-back store (HTTP sinks and socket events) keeps at most this many bytes.
    sinkBytes: int('SINK_BYTES', 8 * 1024 * 1024),
    // The sample web sign-in hands a token for a sample account to anybody who asks, so
    // a server reachable from elsewhere offers it only when asked to (WEB_SIGNIN=1).
    webSignIn: process.env.WEB_SIGNIN ? process.env.WEB_SIGNIN === '1' : isLoopback(host),
    port: int('PORT', 8080, 65535),
    dataDir: path.resolve(process.env.DATA_DIR || path.join(__dirname, 'data')),
    // The records go to PostgreSQL when this is set (postgres://user:password@host:port/db);
    // otherwise to the SQLite file in DATA_DIR. Uploaded files stay in DATA_DIR either way.
    databaseUrl: process.env.DATABASE_URL || null,
    // Connections one server process keeps open to PostgreSQL.
    databasePool: int('DATABASE_POOL', 10, 1000) || 1,
    mediaCache: path.resolve(process.env.MEDIA_CACHE || path.join(__dirname, '.media-cache')),
    jsonLimit: int('BODY_LIMIT', 2 * 1024 * 1024),
    uploadLimit: int('UPLOAD_LIMIT', 50 * 1024 * 1024),
    clientVersion: int('CLIENT_VERSION', 215),
    sampleChannels: int('SAMPLE_CHANNELS', 40, 100000),
    // How many messages GET /peers/<id>/messages returns (the newest ones).
    maxChatMessages: int('CHAT_HISTORY_LIMIT', 100, 100000),
    // Longest message body, in characters.
    maxMessageBody: int('MESSAGE_BODY_LIMIT', 100000, 1000000),
    bannersMaxReport: 10,
    tokenTtlMs: int('TOKEN_TTL_MS', 120000),
    presenceGraceMs: int('PRESENCE_GRACE_MS', 4000),
    // How many members a newcomer to a room is told of per turn of the event loop.
    introSlice: int('INTRO_SLICE', 200, 100000) || 1,
    // Events of one connection waiting for the store before it is read no further (until
    // half are done): a client that sends faster than the store answers is held back, and
    // where it cannot be (long-polling) has the rest dropped, each with a line.
    socketBacklog: int('SOCKET_BACKLOG', 256, 100000) || 1,
    // How many sockets a room-wide event is written to per turn of the event loop.
    fanoutSlice: int('FANOUT_SLICE', 250, 100000) || 1,
    // How long a room's joins, departures and status changes may wait to go out together
    // with what else its members hear meanwhile (0: each at once); a chat message or a
    // reaction takes them along at once.
    announceWindowMs: int('ANNOUNCE_WINDOW_MS', 250, 10000),
    holdMs: int('HOLD_MS', 15000),
    holdMax: int('HOLD_MAX', 100),
    holdPairBytes: int('HOLD_PAIR_BYTES', 4 * 1024 * 1024),
    holdBytes: int('HOLD_BYTES', 32 * 1024 * 1024),
    // The largest socket event relayed to a client: the desktop client takes 64 MiB by
    // default, and drops heavier events.
    relayLimit: int('RELAY_LIMIT', 32 * 1024 * 1024),
    // Limits per source are counted under the peer's address; X-Forwarded-For is taken
    // only from these proxies (addresses or CIDR ranges), so nobody else can pick it.
    trustedProxies: list('TRUSTED_PROXIES'),
    // Password guessing: a source with this many failed tries in the window waits; an
    // account with `passwordFreeFailures` of them takes at most `passwordAccountRate`
    // tries per window from everybody, so its owner elsewhere still gets through.
    passwordWindowMs: int('PASSWORD_WINDOW_MS', 60000),
    passwordSourceFailures: int('PASSWORD_SOURCE_FAILURES', 10),
    passwordFreeFailures: int('PASSWORD_FREE_FAILURES', 5),
    passwordAccountRate: int('PASSWORD_ACCOUNT_RATE', 10),
    // Of those, what one source may take.
    passwordAccountSourceShare: int('PASSWORD_ACCOUNT_SOURCE_SHARE', 3),
    // A refused password try is answered after this long (at most 1000 held at once), so
    // a guesser waiting for its answers slows down instead of spinning on refusals.
    passwordRefusalDelayMs: int('PASSWORD_REFUSAL_DELAY_MS', 1000),
    // How long an account's failures keep it slowed down.
    passwordAccountMemoryMs: int('PASSWORD_ACCOUNT_MEMORY_MS', 15 * 60 * 1000),
    // Phone sign-in, all per PHONE_WINDOW_MS: codes asked per number and per source, and
    // wrong codes per source, per number and per account the codes lead to. A number's
    // limits are above a source's, so one source alone cannot lock a number out.
    phoneWindowMs: int('PHONE_WINDOW_MS', 10 * 60 * 1000),
    phoneCodesPerSource: int('PHONE_CODES_PER_SOURCE', 10),
    phoneCodesPerNumber: int('PHONE_CODES_PER_NUMBER', 15),
    phoneFailuresPerSource: int('PHONE_FAILURES_PER_SOURCE', 10),
    phoneFailuresPerNumber: int('PHONE_FAILURES_PER_NUMBER', 20),
    phoneFailuresPerAccount: int('PHONE_FAILURES_PER_ACCOUNT', 50),
    // Codes waiting in all (each number has at most one: a new one replaces it).
    phonePendingMax: int('PHONE_PENDING_MAX', 1000),
    // Anonymous sign-in: guests made per source per GUEST_WINDOW_MS; a guest that is not
    // connected and whose newest session is older than GUEST_TTL_MS is removed with its
    // sessions (checked every GUEST_SWEEP_MS).
    guestsPerSource: int('GUESTS_PER_SOURCE', 20),
    guestWindowMs: int('GUEST_WINDOW_MS', 60 * 60 * 1000),
    guestTtlMs: int('GUEST_TTL_MS', 24 * 60 * 60 * 1000),
    guestSweepMs: int('GUEST_SWEEP_MS', 10 * 60 * 1000),
    // Reactions (likes, dislikes, pictures, list marks) per user per REACTION_WINDOW_MS.
    reactionsPerWindow: int('REACTIONS_PER_WINDOW', 20),
    reactionWindowMs: int('REACTION_WINDOW_MS', 10000),
    // Bytes waiting to go out on one connection before a receiver that does not read is
    // dropped; one event above it still goes to a receiver that reads.
    relayQueueBytes: int('RELAY_QUEUE_BYTES', 16 * 1024 * 1024),
    // Largest side, in pixels, of a photo reaction, and of an uploaded picture or a
    // video's frame; pictures are checked before they are decoded.
    photoMaxSide: int('PHOTO_MAX_SIDE', 2048, 65535),
    uploadMaxSide: int('UPLOAD_MAX_SIDE', 4096, 65535),
    // PHOTO_CHECKS=0 relays photo reactions unchecked: only for tests of a client's own
    // guard against hostile pictures, which this server would otherwise refuse first.
    photoChecks: process.env.PHOTO_CHECKS !== '0',
    // Several processes behind one address share state through this Redis server
    // ("redis://127.0.0.1:6379"); unset, everything stays in this process's memory.
    redisUrl: process.env.REDIS_URL || '',
    // Each process says it is alive this often; one silent for CLUSTER_LOST_MS is taken
    // as gone and its users leave their rooms (they come back when they reconnect).
    clusterBeatMs: int('CLUSTER_BEAT_MS', 1000, 60000) || 1,
    clusterLostMs: int('CLUSTER_LOST_MS', 5000, 600000),
    // Wrong values are reported by the caller, which refuses to start on them.
    problems: problems.splice(0),
    ...overrides,
  };
}

module.exports = { loadConfig };
