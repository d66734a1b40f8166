'use strict';
const express = require('express');
const { publicView, STATUSES } = require('../db/peers');
const { ChannelSearch } = require('../db/search');
const { intId, wrap } = require('../http/util');

const SORTS = { priority: 'priority', likes: 'likes', name: 'name', id: 'id', dislikes: 'dislikes' };

function number(value, fallback, min, max) {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(n) ? Math.min(max, Math.max(min, n)) : fallback;
}

function escapeLike(text) { return text.replace(/[\\%_]/g, (c) => `\\${c}`); }

module.exports = function searchRoutes({ db, peers, hub }) {
  const router = express.Router();
  const channels = new ChannelSearch(db);
  const tagsLike = db.prepare(`SELECT MIN(id) AS id, name, MAX(value) AS value, MAX(label) AS label FROM tags
    WHERE name LIKE ? ESCAPE '\\' GROUP BY lower(name) ORDER BY name LIMIT 10`);

  // Channels of the filter: category, statuses, an optional tag and the distance from the
  // reference position; the answer is [{total_entries}, <records of the page>].
  function search(query) {
    const page = Math.floor(number(query.page, 0, 0, 1e6));
    const perPage = Math.floor(number(query.per_page, 12, 1, 100));
    const sort = SORTS[query.sort_by] || 'priority';
    const order = query.order === 'asc' ? 'ASC' : 'DESC';
    const category = intId(query.category);
    const raw = query.status;
    const statuses = [...new Set((Array.isArray(raw) ? raw : raw === undefined ? [] : [raw]).filter((s) => STATUSES.includes(s)))];
    const tag = typeof query.tag === 'string' && query.tag.trim() !== '' ? query.tag.trim().slice(0, 200) : null;
    const lat = number(query.latitude, NaN, -90, 90);
    const lon = number(query.longitude, NaN, -180, 180);
    const km = number(query.distance, NaN, 0, 40000);
    const near = Number.isFinite(lat) && Number.isFinite(lon) && Number.isFinite(km) ? { lat, lon, km } : null;
    const { total, rows } = channels.search({ category, statuses, tag, near, sort, order, page, perPage });
    return [{ total_entries: total, page, per_page: perPage },
      rows.map((r) => publicView(r, { messages: peers.messageCount(r.id), npeers: hub.roomSize(r.id) }))];
  }

  router.get('/search/publicities', wrap((req, res) => res.json(search(req.query))));
  router.get('/search', wrap((req, res) => res.json(search(req.query))));

  router.get('/search/tags', wrap((req, res) => {
    const text = typeof req.query.tag === 'string' ? req.query.tag.trim().slice(0, 100) : '';
    if (text === '') return res.json([]);
    const rows = tagsLike.all(`%${escapeLike(text)}%`);
    res.json(rows.map((t) => ({ id: t.id, name: t.name, value: t.value || t.name, label: t.label || t.name })));
  }));

  return router;
};
