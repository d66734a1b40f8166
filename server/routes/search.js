'use strict';
const express = require('express');
const { publicView, STATUSES } = require('../db/peers');
const { intId, wrap } = require('../http/util');

const SORTS = { priority: 'priority', likes: 'likes', name: 'name', id: 'id', dislikes: 'dislikes' };

function number(value, fallback, min, max) {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(n) ? Math.min(max, Math.max(min, n)) : fallback;
}

function distanceKm(lat1, lon1, lat2, lon2) {
  const rad = Math.PI / 180;
  const a = Math.sin(((lat2 - lat1) * rad) / 2) ** 2
    + Math.cos(lat1 * rad) * Math.cos(lat2 * rad) * Math.sin(((lon2 - lon1) * rad) / 2) ** 2;
  return 2 * 6371 * Math.asin(Math.min(1, Math.sqrt(a)));
}

function escapeLike(text) { return text.replace(/[\\%_]/g, (c) => `\\${c}`); }

module.exports = function searchRoutes({ db, peers, hub }) {
  const router = express.Router();
  const tagged = db.prepare(`SELECT DISTINCT p.owner_id AS id FROM publicities p
    JOIN publicity_tags pt ON pt.publicity_id = p.id JOIN tags t ON t.id = pt.tag_id WHERE lower(t.name) = lower(?)`);
  const tagsLike = db.prepare(`SELECT MIN(id) AS id, name, MAX(value) AS value, MAX(label) AS label FROM tags
    WHERE name LIKE ? ESCAPE '\\' GROUP BY lower(name) ORDER BY name LIMIT 10`);

  // Channels of the filter: category, statuses, an optional tag and the distance from the
  // reference position; the answer is [{total_entries}, <records of the page>].
  function search(query) {
    const page = Math.floor(number(query.page, 0, 0, 1e6));
    const perPage = Math.floor(number(query.per_page, 12, 1, 100));
    const sort = SORTS[query.sort_by] || 'priority';
    const order = query.order === 'asc' ? 'ASC' : 'DESC';
    const where = ['guest = 0'];
    const params = {};
    const category = intId(query.category);
    if (category) {
      where.push('category = @category');
      params.category = category;
    }
    const raw = query.status;
    const wanted = (Array.isArray(raw) ? raw : raw === undefined ? [] : [raw]).filter((s) => STATUSES.includes(s));
    if (wanted.length) {
      where.push(`status IN (${wanted.map((_, i) => `@s${i}`).join(', ')})`);
      wanted.forEach((s, i) => { params[`s${i}`] = s; });
    }
    let rows = db.prepare(`SELECT * FROM peers WHERE ${where.join(' AND ')} ORDER BY ${sort} ${order}, id ASC`).all(params);
    if (typeof query.tag === 'string' && query.tag.trim() !== '') {
      const ids = new Set(tagged.all(query.tag.trim()).map((r) => r.id));
      rows = rows.filter((r) => ids.has(r.id));
    }
    const lat = number(query.latitude, NaN, -90, 90);
    const lon = number(query.longitude, NaN, -180, 180);
    const radius = number(query.distance, NaN, 0, 40000);
    if (Number.isFinite(lat) && Number.isFinite(lon) && Number.isFinite(radius)) {
      rows = rows.filter((r) => distanceKm(lat, lon, r.latitude, r.longitude) <= radius);
    }
    const slice = rows.slice(page * perPage, page * perPage + perPage);
    return [{ total_entries: rows.length, page, per_page: perPage },
      slice.map((r) => publicView(r, { messages: peers.messageCount(r.id), npeers: hub.roomSize(r.id) }))];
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
