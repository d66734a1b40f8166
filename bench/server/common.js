'use strict';
// What both server benchmarks share: a reference server in a child process over a
// fresh data folder, requests from a chosen loopback address, and the figures.
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { spawn } = require('child_process');

const SERVER_DIR = path.resolve(process.env.SERVER_DIR || path.join(__dirname, '..', '..', 'server'));
const serverRequire = require('module').createRequire(path.join(SERVER_DIR, 'package.json'));

// Resolves with { url, pid, stop } once the server says where it listens.
function startServer(env = {}) {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirava-bench-server-'));
  const child = spawn(process.execPath, [path.join(SERVER_DIR, 'index.js')], {
    env: { ...process.env, HOST: '0.0.0.0', PORT: '0', DATA_DIR: dataDir, SINKS: '0', WEB_SIGNIN: '0', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  const stop = () => new Promise((resolve) => {
    child.once('exit', () => {
      fs.rmSync(dataDir, { recursive: true, force: true });
      resolve();
    });
    child.kill('SIGTERM');
  });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`the server did not start:\n${out}`));
    }, 60000);
    child.stderr.on('data', (d) => { out += d; });
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on http:\/\/[^:]+:(\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ url: `http://127.0.0.1:${m[1]}`, pid: child.pid, stop, output: () => out });
      }
    });
    child.once('exit', (code) => reject(new Error(`the server stopped (${code}):\n${out}`)));
  });
}

const agents = new Map();
function agentFor(from) {
  if (!agents.has(from)) agents.set(from, new http.Agent({ keepAlive: true, localAddress: from, maxSockets: 64 }));
  return agents.get(from);
}

// { status, ms, body } of one request from address `from`; status 0 with `error` when the
// connection failed (a stalled server's keep-alive connections do).
function request(from, url, method, pathName, json) {
  const payload = json === undefined ? null : Buffer.from(JSON.stringify(json));
  const headers = { Accept: 'application/json' };
  if (payload) Object.assign(headers, { 'Content-Type': 'application/json', 'Content-Length': payload.length });
  const start = process.hrtime.bigint();
  return new Promise((resolve) => {
    const req = http.request(url + pathName, { method, headers, agent: agentFor(from) }, (res) => {
      const parts = [];
      res.on('data', (c) => parts.push(c));
      res.on('end', () => resolve({ status: res.statusCode, ms: Number(process.hrtime.bigint() - start) / 1e6, body: Buffer.concat(parts).toString() }));
    });
    req.on('error', (err) => resolve({ status: 0, ms: Number(process.hrtime.bigint() - start) / 1e6, error: err.code || err.message }));
    req.end(payload);
  });
}

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : NaN;
}

const median = (values) => quantile(values, 0.5);
// "median (min–max)" of one figure over the rounds.
const spread = (values, digits = 1) => `${median(values).toFixed(digits)} (${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)})`;

function rssKb(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

module.exports = { startServer, request, quantile, median, spread, rssKb, sleep, serverRequire, SERVER_DIR };
