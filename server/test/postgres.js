'use strict';
// Runs the store-level and route-level test files once more with every server storing
// into PostgreSQL: starts a cluster of its own (test/support/postgres.js), runs the files
// with node --test, and stops the cluster whatever happens.
//   node test/postgres.js [file ...]
const path = require('path');
const { spawn } = require('child_process');
const { startPostgres } = require('./support/postgres');

// The files whose servers read and write the store; the rest (transport, limits held in
// memory, static pages) answer the same whichever engine is behind them.
const FILES = ['auth', 'bad-input', 'chat', 'forged-events', 'presence', 'reactions-files', 'records', 'search',
  'sign-in-limits', 'socket-routing', 'store', 'uploads-phone'].map((name) => path.join(__dirname, `${name}.test.js`));

async function main() {
  const files = process.argv.slice(2).length ? process.argv.slice(2) : FILES;
  const pg = await startPostgres();
  let child = null;
  const stop = () => {
    if (child) child.kill('SIGTERM');
    pg.stop();
  };
  for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => { stop(); process.exit(1); });
  try {
    console.log(`# the same tests on PostgreSQL (${pg.adminUrl})`);
    child = spawn(process.execPath, ['--test', ...files], {
      stdio: 'inherit', env: { ...process.env, MIRAVA_TEST_POSTGRES: pg.adminUrl },
    });
    const code = await new Promise((resolve) => child.on('exit', (c, signal) => resolve(signal ? 1 : c)));
    child = null;
    process.exitCode = code;
  } finally {
    stop();
  }
}

main().catch((err) => {
  console.error(err.message);
  process.exit(1);
});
