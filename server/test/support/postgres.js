'use strict';
// A PostgreSQL of its own for the server's tests: initdb into a temporary folder, pg_ctl
// on a free loopback port, stopped and removed at the end. initdb refuses to run as root,
// so as root the cluster belongs to the unprivileged "postgres" user (the Debian package
// creates it) and its commands run through runuser.
const fs = require('fs');
const os = require('os');
const net = require('net');
const path = require('path');
const { execFileSync } = require('child_process');

const BIN = process.env.PG_BIN || '/usr/lib/postgresql/15/bin';
const ADMIN = 'mirava';

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// How the cluster's commands run: as the caller, or as "postgres" when the caller is root.
function runner() {
  if (process.getuid() !== 0) return { wrap: (cmd, args) => [cmd, args], owner: null };
  let uid;
  let gid;
  try {
    uid = Number(execFileSync('id', ['-u', 'postgres']).toString().trim());
    gid = Number(execFileSync('id', ['-g', 'postgres']).toString().trim());
  } catch {
    throw new Error('running as root needs the "postgres" user to own the test database (apt-get install postgresql)');
  }
  return { wrap: (cmd, args) => ['runuser', ['-u', 'postgres', '--', cmd, ...args]], owner: { uid, gid } };
}

function run(as, cmd, args) {
  const [file, argv] = as.wrap(path.join(BIN, cmd), args);
  return execFileSync(file, argv, { stdio: ['ignore', 'pipe', 'pipe'] }).toString();
}

// Resolves with { url, adminUrl, stop() }: `url(name)` addresses database `name`.
async function startPostgres() {
  if (!fs.existsSync(path.join(BIN, 'initdb'))) {
    throw new Error(`no PostgreSQL at ${BIN} (apt-get install postgresql, or set PG_BIN)`);
  }
  const as = runner();
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'mirava-pg-'));
  if (as.owner) fs.chownSync(root, as.owner.uid, as.owner.gid);
  const data = path.join(root, 'data');
  const port = await freePort();
  let started = false;
  const stop = () => {
    if (started) {
      try { run(as, 'pg_ctl', ['-D', data, '-m', 'immediate', '-w', 'stop']); } catch { /* already gone */ }
      started = false;
    }
    fs.rmSync(root, { recursive: true, force: true });
  };
  try {
    run(as, 'initdb', ['-D', data, '-U', ADMIN, '-A', 'trust', '-E', 'UTF8', '--locale=C', '--no-sync']);
    // Durability is no concern of a throw-away cluster; without it, tests go faster. Commits
    // still wait for their log record (which fsync=off makes cheap): until it is written,
    // a vacuum cannot mark the committed rows visible to all.
    const options = `-c listen_addresses=127.0.0.1 -p ${port} -k ${root} -c fsync=off`
      + ' -c full_page_writes=off -c max_connections=300';
    run(as, 'pg_ctl', ['-D', data, '-l', path.join(root, 'log'), '-o', options, '-w', '-t', '60', 'start']);
    started = true;
  } catch (err) {
    const log = fs.existsSync(path.join(root, 'log')) ? fs.readFileSync(path.join(root, 'log'), 'utf8').slice(-2000) : '';
    stop();
    throw new Error(`PostgreSQL did not start: ${err.stderr ? err.stderr.toString() : err.message}${log}`);
  }
  const url = (name) => `postgres://${ADMIN}@127.0.0.1:${port}/${name}`;
  return { url, adminUrl: url('postgres'), stop };
}

module.exports = { startPostgres };
