'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Child, freePort } = require('./processes');
const { startRedis } = require('./redis');
const { startNginx } = require('./nginx');
const { startPostgres } = require('./postgres');

const INDEX = path.join(__dirname, '..', 'index.js');
// What each process keeps open to PostgreSQL unless env.DATABASE_POOL says otherwise (the
// server's own default).
const POOL = 10;

// A whole deployment on loopback in a fresh temporary folder: redis-server, PostgreSQL
// when asked for (otherwise the processes share one SQLite file), `count` server
// processes and nginx in front on `port` (0: a free one). `env`: more environment for the
// servers; `log(line)`: what the deployment reports.
async function startCluster({ count = 2, port = 0, postgres = false, env = {}, log = () => {}, onServerLine } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirava-cluster-'));
  fs.chmodSync(dir, 0o711);
  const cluster = { dir, servers: [], stopped: false };
  const started = [];
  log(`files in ${dir}`);
  try {
    const redis = await startRedis({ dir });
    started.push(redis.child);
    cluster.redisUrl = redis.url;
    cluster.redis = redis.child;
    log(`redis-server at ${redis.url} (pid ${redis.child.proc.pid})`);
    const serverEnv = {
      REDIS_URL: redis.url,
      HOST: '127.0.0.1',
      PORT: '0',
      // nginx is on this machine: X-Forwarded-For is taken from loopback only.
      TRUSTED_PROXIES: '127.0.0.1,::1',
      ...env,
    };
    // One data folder for all: the attachments' files live there whatever keeps the records.
    serverEnv.DATA_DIR = env.DATA_DIR || path.join(dir, 'data');
    if (postgres) {
      // Room for every process's pool, and a few more for a look with psql.
      const pool = Number(env.DATABASE_POOL) || POOL;
      const pg = await startPostgres({ dir, maxConnections: Math.max(100, count * pool + 10) });
      started.push(pg.child);
      serverEnv.DATABASE_URL = pg.url;
      log(`PostgreSQL at ${pg.url} (pid ${pg.child.proc.pid})`);
    } else {
      log(`records in ${path.join(serverEnv.DATA_DIR, 'mirava.sqlite')}`);
    }
    cluster.env = serverEnv;
    cluster.startServer = async (index) => {
      const child = new Child(`server ${index + 1}`, process.execPath, [INDEX], {
        env: serverEnv,
        onLine: (line) => onServerLine && onServerLine(index, line),
      });
      started.push(child);
      const m = await child.waitFor(/^listening on http:\/\/127\.0\.0\.1:(\d+)/);
      const server = { index, child, port: Number(m[1]), url: `http://127.0.0.1:${m[1]}` };
      cluster.servers[index] = server;
      log(`server ${index + 1} at ${server.url} (pid ${child.proc.pid})`);
      return server;
    };
    // Processes that start together on one PostgreSQL make its tables and sample data
    // once (under a lock there); on one SQLite file the first one starts alone, so the
    // others find them made.
    if (!postgres) await cluster.startServer(0);
    await Promise.all(Array.from({ length: postgres ? count : count - 1 }, (_, i) => cluster.startServer(postgres ? i : i + 1)));
    const frontPort = port || await freePort();
    cluster.nginx = await startNginx({ dir, port: frontPort, servers: cluster.servers.map((s) => s.port) });
    started.push(cluster.nginx);
    cluster.url = `http://127.0.0.1:${frontPort}`;
    log(`nginx at ${cluster.url} (pid ${cluster.nginx.proc.pid})`);
  } catch (err) {
    await stopAll(started, dir);
    throw err;
  }
  cluster.stop = async () => {
    if (cluster.stopped) return;
    cluster.stopped = true;
    await stopAll(started, dir);
  };
  return cluster;
}

// In reverse order of start: the front end first, the stores last.
async function stopAll(children, dir) {
  for (const child of [...children].reverse()) await child.stop(5000, child.stopSignal);
  fs.rmSync(dir, { recursive: true, force: true });
}

module.exports = { startCluster };
