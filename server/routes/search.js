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

module.exports = function searchRoutes({ db, hub }) {
  const router = express.Router();
  const channels = new ChannelSearch(db);
  // One tag per name whatever its case: the first one made, with the longest value and
  // label of its kind. LIKE ignores case in SQLite and heeds it in PostgreSQL, so both
  // sides are lowered.
  const tagsLike = (pattern) => db.all(`SELECT t.id, t.name, g.value, g.label FROM
    (SELECT MIN(id) AS id, MAX(value) AS value, MAX(label) AS label FROM tags
      WHERE lower(name) LIKE lower(?) ESCAPE '\\' GROUP BY lower(name)) AS g
    JOIN tags t ON t.id = g.id ORDER BY t.name LIMIT 10`, [pattern]);

  // Channels of the filter: category, statuses, an optional tag and the distance from the
  // reference position; the answer is [{total_entries}, <records of the page>].
  async function search(query) {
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
    const { total, rows } = await channels.search({ category, statuses, tag, near, sort, order, page, perPage });
    const counts = await channels.messageCounts(rows.map((r) => r.id));
    return [{ total_entries: total, page, per_page: perPage },
      rows.map((r) => publicView(r, { messages: counts.get(r.id) || 0, npeers: hub.roomSize(r.id) }))];
  }

  router.get('/search/publicities', wrap(async (req, res) => res.json(await search(req.query))));
  router.get('/search', wrap(async (req, res) => res.json(await search(req.query))));

  router.get('/search/tags', wrap(async (req, res) => {
    const text = typeof req.query.tag === 'string' ? req.query.tag.trim().slice(0, 100) : '';
    if (text === '') return res.json([]);
    const rows = await tagsLike(`%${escapeLike(text)}%`);
    res.json(rows.map((t) => ({ id: t.id, name: t.name, value: t.value || t.name, label: t.label || t.name })));
  }));

  return router;
};
