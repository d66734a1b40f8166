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
function tempDir(prefix, root = os.tmpdir()) {
  const dir = fs.mkdtempSync(path.join(root, prefix));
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

// A folder in memory (/dev/shm) where there is one, for the data of a server whose store
// is not what is measured: on a shared machine the store's synchronous commits wait on a
// disk busy with other work and stall the whole server for seconds at a time.
function memoryRoot() {
  try {
    fs.accessSync('/dev/shm', fs.constants.W_OK);
    return '/dev/shm';
  } catch {
    return os.tmpdir();
  }
}

// Starts `dir`/index.js on a free port over a fresh data folder (under `dataRoot`);
// resolves with its url.
function startServer(dir, env = {}, dataRoot = undefined) {
  const dataDir = tempDir('mirava-bench-data-', dataRoot);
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

// Starts `server/cluster` with `n` server processes, Redis and PostgreSQL (`--servers <n>
// --port 0 --postgres`, its folder in memory where /dev/shm is there), or a
// `server/cluster.js` as `<script> <n>` with PROCESSES=<n> and DATA_DIR in its
// environment; CLUSTER_CMD (a shell command, "{n}" replaced) runs another one. The script prints a
// "listening on http://..." line per address and a line with "ready" once all of them
// take clients; a line naming a front end ("front end", "nginx") makes its address the
// only one the members use, else they are spread over every address. Resolves with
// { urls, pids, stop }; rejects with `skip` set when there is no such script.
function startCluster(n) {
  const script = ['cluster', 'cluster.js'].map((name) => path.join(SERVER, name)).find((p) => fs.existsSync(p) && fs.statSync(p).isFile());
  if (!script && !process.env.CLUSTER_CMD) {
    const err = new Error('server/cluster is not there yet');
    err.skip = true;
    return Promise.reject(err);
  }
  const dataDir = tempDir('mirava-bench-cluster-', memoryRoot());
  // server/cluster makes a folder of its own under TMPDIR, which PostgreSQL's user must
  // reach (the bench's folders are the bench's only).
  const env = { ...process.env, PROCESSES: String(n), DATA_DIR: dataDir, MEDIA_CACHE: path.join(SERVER, '.media-cache'), TMPDIR: memoryRoot() };
  const options = { env, stdio: ['ignore', 'pipe', 'pipe'], detached: true };
  const child = process.env.CLUSTER_CMD
    ? spawn('sh', ['-c', process.env.CLUSTER_CMD.replace(/\{n\}/g, String(n))], options)
    : script.endsWith('.js') ? spawn(process.execPath, [script, String(n)], options)
      : spawn(script, ['--servers', String(n), '--port', '0', '--postgres'], options);
  let out = '';
  const urls = [];
  let front = null;
  const stopCluster = () => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    // SIGTERM to the script and what it started; what is left after 30 s is killed.
    const timer = setTimeout(() => { try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ } }, 30000);
    child.once('exit', () => { clearTimeout(timer); resolve(); });
    try { process.kill(-child.pid, 'SIGTERM'); } catch { child.kill('SIGTERM'); }
  });
  return new Promise((resolve, reject) => {
    let quiet = null;
    const ready = () => {
      clearTimeout(quiet);
      clearTimeout(timeout);
      resolve({ urls: front ? [front] : [...new Set(urls)], pids: [child.pid], stop: stopCluster });
    };
    const timeout = setTimeout(() => { stopCluster(); reject(new Error(`the cluster did not start:\n${out.slice(-2000)}`)); }, 180000);
    child.stderr.on('data', (c) => { out += c; });
    let partial = '';
    child.stdout.on('data', (c) => {
      out += c;
      partial += c;
      const lines = partial.split('\n');
      partial = lines.pop();
      for (const line of lines) {
        const m = /(https?:\/\/[^\s"',]+)/.exec(line);
        if (m && /front end|nginx/i.test(line)) front = m[1];
        else if (m && /listening/i.test(line)) urls.push(m[1]);
        if (/\bready\b/i.test(line) && (front || urls.length)) return ready();
      }
      // A script that says no "ready": quiet for 5 s after its addresses will do.
      clearTimeout(quiet);
      if (front || urls.length) quiet = setTimeout(ready, 5000);
    });
    child.once('exit', (code) => { clearTimeout(timeout); clearTimeout(quiet); reject(new Error(`the cluster exited with ${code}: ${out.slice(-2000)}`)); });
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

module.exports = { ROOT, SERVER, BASELINE, serverDir, startServer, startCluster, memoryRoot, signIn, summary, fmt, tempDir, cleanUp };
