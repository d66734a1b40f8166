'use strict';
const express = require('express');

const KEEP = 1000;

// Stand-ins for the analytics services (GA4 Measurement Protocol and Amplitude HTTP API)
// that record what they receive, plus read-back endpoints for tests on loopback.
module.exports = function sinkRoutes({ hub, config }) {
  const router = express.Router();
  const recorded = { mp: [], amplitude: [] };
  const raw = express.raw({ type: () => true, limit: config.jsonLimit });

  function record(kind, req) {
    const list = recorded[kind];
    // A session cookie sent along to the same host is nobody's business here.
    const headers = { ...req.headers };
    if (headers.cookie) headers.cookie = '[redacted]';
    list.push({
      method: req.method,
      path: req.path,
      query: req.query,
      headers,
      body: Buffer.isBuffer(req.body) ? req.body.toString('utf8') : '',
      at: Date.now(),
    });
    if (list.length > KEEP) list.splice(0, list.length - KEEP);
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

  router.use('/_sink', (req, res, next) => (config.sinks ? next() : res.status(404).json({ error: 'not found' })));
  router.get('/_sink/mp', (req, res) => res.json(recorded.mp));
  router.get('/_sink/amplitude', (req, res) => res.json(recorded.amplitude));
  router.get('/_sink/socket', (req, res) => {
    const event = typeof req.query.event === 'string' ? req.query.event : '';
    res.json(hub.sink.list(event));
  });
  router.delete('/_sink/:kind', (req, res) => {
    if (req.params.kind === 'socket') hub.sink.clear();
    else if (recorded[req.params.kind]) recorded[req.params.kind] = [];
    else return res.status(404).json({ error: 'no such sink' });
    res.status(204).end();
  });

  return router;
};
