'use strict';
const { Child, freePort } = require('./processes');

// A redis-server of our own on loopback, in the foreground, keeping nothing on disk.
async function startRedis({ dir, port, redisServer = 'redis-server' }) {
  const p = port || await freePort();
  const child = new Child('redis-server', redisServer, ['--port', String(p), '--bind', '127.0.0.1',
    '--dir', dir, '--save', '', '--appendonly', 'no', '--daemonize', 'no', '--protected-mode', 'yes']);
  await child.waitFor(/Ready to accept connections/);
  return { child, url: `redis://127.0.0.1:${p}` };
}

module.exports = { startRedis };
