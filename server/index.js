'use strict';
const { loadConfig } = require('./config');
const { createServer } = require('./app');

const config = loadConfig();
if (config.problems.length) {
  for (const problem of config.problems) console.error(`invalid environment: ${problem}`);
  process.exit(1);
}

function serve(server) {
  server.httpServer.on('error', (err) => {
    console.error(`cannot listen on ${config.host}:${config.port}: ${err.code || err.message}`);
    process.exit(1);
  });

  server.httpServer.listen(config.port, config.host, () => {
    const { address, port } = server.httpServer.address();
    const host = address.includes(':') ? `[${address}]` : address;
    console.log(`listening on http://${host}:${port}`);
  });

  function stop() {
    server.close().then(() => process.exit(0), () => process.exit(0));
    setTimeout(() => process.exit(0), 2000).unref();
  }
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

createServer(config).then(serve, (err) => {
  const store = config.databaseUrl ? 'the PostgreSQL of DATABASE_URL' : `DATA_DIR ${config.dataDir}`;
  console.error(`cannot start with ${store}: ${err.message}`);
  process.exit(1);
});
