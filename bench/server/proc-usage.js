'use strict';
// What a process and everything it started have used so far, read from /proc: CPU
// seconds (user and system) and write system calls (a room's cost is mostly socket
// writes, so their rate says what a change saved). Null where /proc does not tell.
const fs = require('fs');

function read(file) {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch {
    return null;
  }
}

// The process and its descendants.
function tree(pid) {
  const out = [];
  const todo = [pid];
  while (todo.length && out.length < 1000) {
    const p = todo.pop();
    out.push(p);
    for (const tid of (fs.existsSync(`/proc/${p}/task`) ? fs.readdirSync(`/proc/${p}/task`) : [])) {
      const children = read(`/proc/${p}/task/${tid}/children`);
      if (children) for (const c of children.trim().split(/\s+/).filter(Boolean)) todo.push(Number(c));
    }
  }
  return out;
}

function cpuOf(pid) {
  const stat = read(`/proc/${pid}/stat`);
  if (!stat) return null;
  const fields = stat.slice(stat.lastIndexOf(') ') + 2).split(' ');
  return { user: Number(fields[11]) / 100, system: Number(fields[12]) / 100 };
}

function writesOf(pid) {
  const io = read(`/proc/${pid}/io`);
  const m = io && /syscw:\s+(\d+)/.exec(io);
  return m ? Number(m[1]) : null;
}

// { cpu, system, writes } summed over the trees of `pids`, or null when none is readable.
function usage(pids) {
  let cpu = 0;
  let system = 0;
  let writes = 0;
  let seen = false;
  for (const root of pids) {
    for (const pid of tree(root)) {
      const c = cpuOf(pid);
      if (!c) continue;
      seen = true;
      cpu += c.user + c.system;
      system += c.system;
      writes += writesOf(pid) || 0;
    }
  }
  return seen ? { cpu, system, writes } : null;
}

module.exports = { usage };
