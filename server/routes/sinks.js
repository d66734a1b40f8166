'use strict';
const express = require('express');
const { BoundedLog } = require('../socket/sink');

// What the read-back keeps of HTTP requests, or null when it is off (then nothing is kept).
function createRecordings(config) {
  if (!config.sinks) return null;
  const log = () => new BoundedLog(config.sinkBytes, 'body');
  return { mp: log(), amplitude: log(), auth: log() };
}

// Sign-in requests are kept as their fields, with the credentials themselves redacted,
// so tests can check what a client sends along with them.
const REDACTED = ['password', 'connect.sid'];
function recordSignIn(recordings, body) {
  if (!recordings) return;
  const fields = { ...body };
  for (const key of REDACTED) if (key in fields) fields[key] = '[redacted]';
  recordings.auth.record({ path: '/auth', body: fields, at: Date.now() });
}

// Stand-ins for the analytics services (GA4 Measurement Protocol and Amplitude HTTP API)
// that record what they receive, plus read-back endpoints for tests on loopback.
function sinkRoutes({ hub, config, recordings }) {
  const router = express.Router();
  const raw = express.raw({ type: () => true, limit: config.jsonLimit });

  function record(kind, req) {
    if (!recordings) return;
    // A session cookie sent along to the same host is nobody's business here.
    const headers = { ...req.headers };
    if (headers.cookie) headers.cookie = '[redacted]';
    recordings[kind].record({
      method: req.method,
      path: req.path,
      query: req.query,
      headers,
      body: Buffer.isBuffer(req.body) ? req.body.toString('utf8') : '',
      at: Date.now(),
    });
  }

  router.post('/mp/collect', raw, (req, res) => {
    record('mp', req);
    res.status(204).end();
  });

  router.post('/2/httpapi', raw, (req, res) => {
    record('amplitude', req);
    const text = Buffer.isBuffer(req.body) ? req.body.toString('utf8') : '';
    let events = 0;
    try { events = (JSON.parse(text).events || []).length; } catch { /* recorded as sent */ }
    res.status(200).json({ code: 200, events_ingested: events, payload_size_bytes: text.length, server_upload_time: Date.now() });
  });

  router.use('/_sink', (req, res, next) => (recordings ? next() : res.status(404).json({ error: 'not found' })));
  router.get('/_sink/socket', (req, res) => {
    const event = typeof req.query.event === 'string' ? req.query.event : '';
    res.json(hub.sink.list(event));
  });
  router.get('/_sink/:kind', (req, res) => {
    const log = recordings[req.params.kind];
    if (!log) return res.status(404).json({ error: 'no such sink' });
    res.json(log.list());
  });
  router.delete('/_sink/:kind', (req, res) => {
    if (req.params.kind === 'socket') hub.sink.clear();
    else if (recordings[req.params.kind]) recordings[req.params.kind].clear();
    else return res.status(404).json({ error: 'no such sink' });
    res.status(204).end();
  });

  return router;
}

module.exports = { sinkRoutes, createRecordings, recordSignIn };
