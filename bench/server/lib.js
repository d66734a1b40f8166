'use strict';
// Shared by the server benchmarks: a reference server (this tree's or a baseline commit's)
// started as its own process on loopback, and small statistics.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn, execFileSync } = require('child_process');

const ROOT = path.resolve(__dirname, '..', '..');
const SERVER = path.join(ROOT, 'server');
// The landed server before rooms and search were made to scale; BASELINE moves it.
const BASELINE = process.env.BASELINE || '101bb09';

const temps = [];
function tempDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  temps.push(dir);
  return dir;
}
function cleanUp() {
  for (const dir of temps.splice(0)) fs.rmSync(dir, { recursive: true, force: true });
}

// The server folder of `rev` (checked out into a temporary folder, sharing this tree's
// node_modules), or this tree's own for 'current'.
function serverDir(rev) {
  if (rev === 'current') return SERVER;
  const dir = tempDir('mirava-bench-baseline-');
  execFileSync('sh', ['-c', `git -C "${ROOT}" archive "${rev}" server | tar -x -C "${dir}"`]);
  fs.symlinkSync(path.join(SERVER, 'node_modules'), path.join(dir, 'server', 'node_modules'));
  return path.join(dir, 'server');
}

// Starts `dir`/index.js on a free port over a fresh data folder; resolves with its url.
function startServer(dir, env = {}) {
  const dataDir = tempDir('mirava-bench-data-');
  const child = spawn(process.execPath, [path.join(dir, 'index.js')], {
    env: { ...process.env, HOST: '127.0.0.1', PORT: '0', DATA_DIR: dataDir, MEDIA_CACHE: path.join(SERVER, '.media-cache'), ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  return new Promise((resolve, reject) => {
    const onData = (chunk) => {
      out += chunk;
      const m = /listening on (http:\/\/\S+)/.exec(out);
      if (m) {
        child.stdout.off('data', onData);
        child.stdout.resume();
        resolve({ url: m[1], pid: child.pid, stop: () => stop(child) });
      }
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', (c) => { out += c; });
    child.on('exit', (code) => reject(new Error(`server exited with ${code}: ${out.slice(-2000)}`)));
  });
}

function stop(child) {
  if (child.exitCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.once('exit', resolve);
    child.kill('SIGTERM');
  });
}

async function signIn(url, credentials, localAddress) {
  const res = await post(url, '/auth', credentials, localAddress);
  if (res.status !== 200) throw new Error(`sign-in failed: ${res.status} ${res.body.slice(0, 200)}`);
  const data = JSON.parse(res.body);
  return { id: data.id, sid: data['connect.sid'], cookie: res.cookie };
}

function post(url, pathName, json, localAddress) {
  const http = require('http');
  const body = JSON.stringify(json);
  return new Promise((resolve, reject) => {
    const req = http.request(`${url}${pathName}`, {
      method: 'POST', localAddress,
      headers: { 'Content-Type': 'application/json', Accept: 'application/json', 'Content-Length': Buffer.byteLength(body) },
    }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (c) => { text += c; });
      res.on('end', () => resolve({ status: res.statusCode, body: text, cookie: (res.headers['set-cookie'] || [''])[0].split(';')[0] }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

function quantile(sorted, q) {
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

// Median with the spread from the 10th to the 90th percentile.
function summary(values) {
  const s = [...values].sort((a, b) => a - b);
  return { median: quantile(s, 0.5), low: quantile(s, 0.1), high: quantile(s, 0.9), n: s.length };
}

function fmt(x) { return x >= 100 ? x.toFixed(0) : x >= 10 ? x.toFixed(1) : x.toFixed(2); }

module.exports = { ROOT, SERVER, BASELINE, serverDir, startServer, signIn, summary, fmt, tempDir, cleanUp };
