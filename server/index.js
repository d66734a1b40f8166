'use strict';
const { loadConfig } = require('./config');
const { createServer } = require('./app');
const { connectShared } = require('./shared/connect');

const config = loadConfig();
if (config.problems.length) {
  for (const problem of config.problems) console.error(`invalid environment: ${problem}`);
  process.exit(1);
}
let server;

async function start() {
  let shared = null;
  try {
    shared = await connectShared(config.redisUrl, (line) => console.log(line));
  } catch (err) {
    console.error(`cannot reach REDIS_URL: ${err.message}`);
    process.exit(1);
  }
  try {
    server = await createServer(config, undefined, shared);
  } catch (err) {
    const store = config.databaseUrl ? 'the PostgreSQL of DATABASE_URL' : `DATA_DIR ${config.dataDir}`;
    console.error(`cannot start with ${store}: ${err.message}`);
    process.exit(1);
  }
  await server.ready();

  server.httpServer.on('error', (err) => {
    console.error(`cannot listen on ${config.host}:${config.port}: ${err.code || err.message}`);
    process.exit(1);
  });

  server.httpServer.listen(config.port, config.host, () => {
    const { address, port } = server.httpServer.address();
    const host = address.includes(':') ? `[${address}]` : address;
    console.log(`listening on http://${host}:${port}`);
  });
}

function stop() {
  if (!server) process.exit(0);
  server.close().then(() => process.exit(0), () => process.exit(0));
  setTimeout(() => process.exit(0), 2000).unref();
}
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
start().catch((err) => {
  console.error(`cannot start: ${err.message}`);
  process.exit(1);
});
