'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { Child, freePort, waitForPort } = require('./processes');

const BIN = process.env.PG_BIN || '/usr/lib/postgresql/15/bin';

// initdb and postgres refuse to run as root; as root they run as the "postgres" user
// that Debian's package makes (a fresh CI machine runs as root too).
function asUser() {
  if (typeof process.getuid !== 'function' || process.getuid() !== 0) return null;
  return 'postgres';
}

// setpriv changes the user and then becomes the tool itself (runuser would stay as its
// parent and not pass the stop signal on, leaving the server running once it is killed).
function command(tool, args) {
  const user = asUser();
  return user ? ['setpriv', [`--reuid=${user}`, `--regid=${user}`, '--init-groups', '--', path.join(BIN, tool), ...args]]
    : [path.join(BIN, tool), args];
}

function run(tool, args) {
  const [cmd, argv] = command(tool, args);
  execFileSync(cmd, argv, { stdio: ['ignore', 'pipe', 'pipe'] });
}

// A PostgreSQL of our own in `dir`/pg on a loopback port, in the foreground, with one
// database "mirava" that its user reaches without a password (loopback only), taking
// `maxConnections` clients at once.
async function startPostgres({ dir, port, maxConnections = 100 }) {
  const p = port || await freePort();
  const data = path.join(dir, 'pg');
  fs.mkdirSync(data, { mode: 0o700 });
  const user = asUser();
  if (user) execFileSync('chown', [user, data]);
  run('initdb', ['-D', data, '-U', 'mirava', '--auth=trust', '-E', 'UTF8', '--no-sync']);
  const [cmd, argv] = command('postgres', ['-D', data, '-p', String(p), '-k', data, '-c', 'listen_addresses=127.0.0.1', '-c', 'fsync=off',
    '-c', `max_connections=${maxConnections}`]);
  const child = new Child('postgres', cmd, argv);
  await waitForPort(p, child);
  run('createdb', ['-h', '127.0.0.1', '-p', String(p), '-U', 'mirava', 'mirava']);
  // SIGINT: PostgreSQL's fast shutdown (SIGTERM waits for its clients to leave).
  child.stopSignal = 'SIGINT';
  return { child, url: `postgres://mirava@127.0.0.1:${p}/mirava` };
}

module.exports = { startPostgres };
