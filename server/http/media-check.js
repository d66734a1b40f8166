'use strict';
const path = require('path');
const { Worker } = require('worker_threads');

// A small pool of workers that check pictures and videos (media-check-worker.js). Each
// check resolves with why the file is refused, or null. Jobs past `maxQueued` are
// refused at once rather than queued without end.
class MediaCheck {
  constructor({ workers = 2, maxQueued = 64, log = () => {} } = {}) {
    this.size = workers;
    this.maxQueued = maxQueued;
    this.log = log;
    this.pool = [];
    this.waiting = [];
    this.jobs = new Map();
    this.next = 1;
  }

  picture(bytes, mimetype, maxSide) { return this.run({ bytes, mimetype, maxSide }); }

  file(file, mimetype, maxSide) { return this.run({ file, mimetype, maxSide }); }

  run(job) {
    if (this.jobs.size >= this.size + this.maxQueued) return Promise.resolve('the server is busy checking other files');
    return new Promise((resolve) => {
      const id = this.next++;
      this.jobs.set(id, { job: { ...job, id }, resolve });
      this.waiting.push(id);
      this.pump();
    });
  }

  pump() {
    while (this.waiting.length) {
      let worker = this.pool.find((w) => w.job === null);
      if (!worker && this.pool.length < this.size) worker = this.spawn();
      if (!worker) return;
      const id = this.waiting.shift();
      worker.job = id;
      worker.thread.ref();
      worker.thread.postMessage(this.jobs.get(id).job);
    }
  }

  spawn() {
    const worker = { thread: new Worker(path.join(__dirname, 'media-check-worker.js'), {
      resourceLimits: { maxOldGenerationSizeMb: 256 },
    }), job: null };
    worker.thread.unref();
    worker.thread.on('message', ({ id, problem }) => this.finish(worker, id, problem));
    // A worker that died (out of memory on a hostile file, say) fails its job and is
    // replaced by the next one the pool starts.
    worker.thread.on('error', (err) => this.log(`media check: worker failed: ${err.message}`));
    worker.thread.on('exit', () => {
      this.pool = this.pool.filter((w) => w !== worker);
      if (worker.job !== null) this.finish(worker, worker.job, 'it could not be checked');
    });
    this.pool.push(worker);
    return worker;
  }

  finish(worker, id, problem) {
    const entry = this.jobs.get(id);
    this.jobs.delete(id);
    worker.job = null;
    worker.thread.unref();
    if (entry) entry.resolve(problem);
    this.pump();
  }

  close() {
    for (const w of this.pool) w.thread.terminate();
    this.pool = [];
  }
}

module.exports = { MediaCheck };
