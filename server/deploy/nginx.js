'use strict';
const fs = require('fs');
const path = require('path');
const { Child, waitForPort } = require('./processes');

const TEMPLATE = path.join(__dirname, 'nginx.conf.template');

// The configuration for a front end on 127.0.0.1:`port` over `servers` (their ports),
// in folder `dir`. As root, nginx's workers run as nobody (as on a fresh CI machine);
// they reach nothing of the folder but the temporary files nginx makes for them.
function nginxConfig({ dir, port, servers, bodyLimit = '64m', accessLog = false }) {
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  const values = {
    USER: root ? 'user nobody nogroup;' : '',
    DIR: dir,
    PORT: String(port),
    BODY_LIMIT: bodyLimit,
    ACCESS_LOG: accessLog ? `${dir}/nginx-access.log` : 'off',
    SERVERS: servers.map((p) => `    server 127.0.0.1:${p} max_fails=1 fail_timeout=2s;`).join('\n'),
  };
  return fs.readFileSync(TEMPLATE, 'utf8').replace(/\{\{([A-Z_]+)\}\}/g, (all, key) => values[key]);
}

// Writes the configuration and starts nginx in the foreground; resolves once it listens.
async function startNginx({ dir, port, servers, nginx = 'nginx', ...options }) {
  const file = path.join(dir, 'nginx.conf');
  fs.writeFileSync(file, nginxConfig({ dir, port, servers, ...options }));
  // The workers (nobody) pass through the folder to the temporary files made for them.
  fs.chmodSync(dir, 0o711);
  // -e: the error log from the very start, before the configuration names its own.
  const child = new Child('nginx', nginx, ['-p', dir, '-e', path.join(dir, 'nginx-error.log'), '-c', file]);
  await waitForPort(port, child);
  return child;
}

module.exports = { nginxConfig, startNginx };
