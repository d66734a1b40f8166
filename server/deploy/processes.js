'use strict';
const net = require('net');
const { spawn } = require('child_process');

// The child processes of a local deployment: each started with its output kept (the
// last lines, for the failure report) and stopped, however the parent ends. Nothing is
// left running: stop() ends them in reverse order of start, and an exiting parent kills
// whatever is left.
const children = new Set();
process.on('exit', () => {
  for (const child of children) if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
});

class Child {
  // name: for log lines; onLine(line): each line it prints (stdout and stderr).
  constructor(name, command, args, { env, cwd, onLine = () => {} } = {}) {
    this.name = name;
    this.lines = [];
    this.waiters = [];
    this.proc = spawn(command, args, { env: { ...process.env, ...env }, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
    children.add(this.proc);
    this.exited = new Promise((resolve) => this.proc.on('exit', (code, signal) => {
      children.delete(this.proc);
      resolve({ code, signal });
      for (const w of this.waiters) w.reject(new Error(`${name} exited (${signal || code}) before it was ready:\n${this.tail()}`));
      this.waiters = [];
    }));
    this.proc.on('error', (err) => this.lines.push(`cannot start ${command}: ${err.message}`));
    for (const stream of [this.proc.stdout, this.proc.stderr]) {
      let rest = '';
      stream.on('data', (chunk) => {
        const parts = (rest + chunk).split('\n');
        rest = parts.pop();
        for (const line of parts) this.line(line, onLine);
      });
    }
  }

  line(line, onLine) {
    this.lines.push(line);
    if (this.lines.length > 200) this.lines.shift();
    onLine(line);
    for (const w of [...this.waiters]) {
      const m = w.pattern.exec(line);
      if (m) {
        this.waiters.splice(this.waiters.indexOf(w), 1);
        w.resolve(m);
      }
    }
  }

  tail() { return this.lines.slice(-30).join('\n'); }

  get running() { return this.proc.exitCode === null && this.proc.signalCode === null; }

  // The first line matching `pattern` from now on (its match).
  waitFor(pattern, timeoutMs = 30000) {
    if (!this.running) return Promise.reject(new Error(`${this.name} is not running:\n${this.tail()}`));
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`${this.name}: no ${pattern} within ${timeoutMs} ms:\n${this.tail()}`)), timeoutMs);
      this.waiters.push({
        pattern,
        resolve: (m) => { clearTimeout(timer); resolve(m); },
        reject: (e) => { clearTimeout(timer); reject(e); },
      });
    });
  }

  // SIGTERM, then SIGKILL when it has not ended after `graceMs`.
  async stop(graceMs = 5000, signal = 'SIGTERM') {
    if (!this.running) return this.exited;
    this.proc.kill(signal);
    const timer = setTimeout(() => { if (this.running) this.proc.kill('SIGKILL'); }, graceMs);
    const result = await this.exited;
    clearTimeout(timer);
    return result;
  }

  kill() { return this.stop(0, 'SIGKILL'); }
}

// A loopback port nobody listens on now (the caller binds it right after).
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Resolves once something accepts connections on the port.
async function waitForPort(port, child, timeoutMs = 20000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1');
      socket.on('connect', () => { socket.destroy(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (open) return;
    if (child && !child.running) throw new Error(`${child.name} exited:\n${child.tail()}`);
    if (Date.now() > until) throw new Error(`nothing listens on port ${port} after ${timeoutMs} ms${child ? `:\n${child.tail()}` : ''}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

module.exports = { Child, freePort, waitForPort };
