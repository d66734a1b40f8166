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
    // How many sockets a room-wide event is written to per turn of the event loop.
    fanoutSlice: int('FANOUT_SLICE', 250, 100000) || 1,
    holdMs: int('HOLD_MS', 15000),
    holdMax: int('HOLD_MAX', 100),
    holdPairBytes: int('HOLD_PAIR_BYTES', 4 * 1024 * 1024),
    holdBytes: int('HOLD_BYTES', 32 * 1024 * 1024),
    // The largest socket event relayed to a client: the desktop client takes 64 MiB by
    // default, and drops heavier events.
    relayLimit: int('RELAY_LIMIT', 32 * 1024 * 1024),
    // Wrong values are reported by the caller, which refuses to start on them.
    problems: problems.splice(0),
    ...overrides,
  };
}

module.exports = { loadConfig };
