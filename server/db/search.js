'use strict';
const { distanceKm, unitVector, EARTH_KM, HALF_CIRCUMFERENCE_KM } = require('./geo');
const { indexName, CELL_COLUMNS } = require('./search-index');

// Every point of a one-degree cell lies within this many kilometres of its centre (half a
// degree along the meridian plus at most half a degree along the parallel), so a cell
// whose centre is this much inside the radius is inside as a whole.
const CELL_REACH_KM = 112;
// A branch of a page walks its sort index in order while no more than this many rows are
// passed over per record kept; a sparser one reads its cells and sorts them instead.
const WALK_RATIO = 20;
// Compound selects beyond this fall back to one plain query (the store allows 500).
const MAX_BRANCHES = 400;
const STATEMENT_CACHE = 200;

function comboKey(row) { return `${row.category}\u0000${row.status}`; }

function cellCentre(cell) {
  const row = Math.floor(cell / CELL_COLUMNS);
  return { lat: row - 90 + 0.5, lon: (cell - row * CELL_COLUMNS) - 180 + 0.5 };
}

// The channels of a filter, in pages: category, statuses, a tag, a distance from a
// position, one sort key. The count comes from the per-cell totals (exact rows are read
// only in the cells the radius cuts through) and a page from the sort index of each
// category and status, merged, so neither grows with the channels that do not show.
class ChannelSearch {
  constructor(db) {
    this.db = db;
    this.statements = new Map();
    this.tagged = db.prepare(`SELECT DISTINCT p.owner_id AS id FROM tags t
      JOIN publicity_tags pt ON pt.tag_id = t.id JOIN publicities p ON p.id = pt.publicity_id
      WHERE lower(t.name) = lower(?)`);
  }

  statement(sql) {
    let st = this.statements.get(sql);
    if (!st) {
      if (this.statements.size >= STATEMENT_CACHE) this.statements.clear();
      st = this.db.prepare(sql);
      this.statements.set(sql, st);
    }
    return st;
  }

  // filter: { category (id or null), statuses (list; empty for all), tag (text or null),
  // near ({ lat, lon, km } or null), sort (column), order ('ASC'|'DESC'), page, perPage }.
  // Answers { total, rows }.
  search(filter) {
    const near = filter.near && filter.near.km < HALF_CIRCUMFERENCE_KM ? filter.near : null;
    const params = { offset: filter.page * filter.perPage, limit: filter.perPage, reach: filter.page * filter.perPage + filter.perPage };
    const where = ['guest = 0'];
    if (filter.category !== null) {
      where.push('category = @category');
      params.category = filter.category;
    }
    if (filter.statuses.length) {
      where.push(`status IN (${filter.statuses.map((_, i) => `@s${i}`).join(', ')})`);
      filter.statuses.forEach((s, i) => { params[`s${i}`] = s; });
    }
    if (near) {
      Object.assign(params, unitVector(near.lat, near.lon), { c: Math.cos(near.km / EARTH_KM) });
      where.push('(ux * @x + uy * @y + uz * @z) >= @c');
    }
    const orderBy = `ORDER BY ${filter.sort} ${filter.order}, id ASC`;
    if (filter.tag !== null) return this.byTag(filter.tag, where, params, orderBy);

    const cells = this.statement(`SELECT category, status, cell, n FROM peer_cells WHERE ${where.filter((w) => !w.startsWith('(ux')).join(' AND ')}`).all(params);
    const counted = this.count(cells, near, where, params);
    if (counted.total === 0 || params.offset >= counted.total) return { total: counted.total, rows: [] };
    return { total: counted.total, rows: this.page(cells, counted, where, params, filter) };
  }

  // The exact count, the cells the radius reaches (null without a radius) and how many
  // channels each category and status keeps there.
  count(cells, near, where, params) {
    if (!near) return { total: cells.reduce((sum, c) => sum + c.n, 0), touched: null, kept: null };
    const boundary = new Set();
    const touched = new Set();
    const kept = new Map();
    const keep = (key, n) => kept.set(key, (kept.get(key) || 0) + n);
    const verdict = new Map();
    for (const c of cells) {
      let v = verdict.get(c.cell);
      if (v === undefined) {
        const centre = cellCentre(c.cell);
        const d = distanceKm(near.lat, near.lon, centre.lat, centre.lon);
        v = d + CELL_REACH_KM <= near.km ? 'in' : d - CELL_REACH_KM > near.km ? 'out' : 'edge';
        verdict.set(c.cell, v);
      }
      if (v === 'out') continue;
      touched.add(c.cell);
      if (v === 'in') keep(comboKey(c), c.n);
      else boundary.add(c.cell);
    }
    if (boundary.size) {
      const st = this.statement(`SELECT category, status, COUNT(*) AS n FROM peers INDEXED BY peers_search_cell
        WHERE ${where.join(' AND ')} AND cell = @cell GROUP BY category, status`);
      for (const cell of boundary) for (const r of st.all({ ...params, cell })) keep(comboKey(r), r.n);
    }
    let total = 0;
    for (const n of kept.values()) total += n;
    return { total, touched, kept };
  }

  // One branch per category and status, merged by the page's order. A branch whose
  // channels are dense enough is read in order from its sort index, as far as the page
  // reaches; a sparse one (a radius that keeps few of them) reads the cells the radius
  // reaches and sorts those; one without channels in reach is left out.
  page(cells, { touched, kept }, where, params, filter) {
    const combos = new Map();
    for (const c of cells) {
      const key = comboKey(c);
      const combo = combos.get(key) || { category: c.category, status: c.status, rows: 0, inReach: 0, kept: kept ? kept.get(key) || 0 : 0 };
      combo.rows += c.n;
      if (touched && touched.has(c.cell)) combo.inReach += c.n;
      if (!kept) combo.kept = combo.rows;
      combos.set(key, combo);
    }
    const branches = [...combos.values()].filter((b) => b.kept > 0);
    const innerOrder = `ORDER BY ${filter.sort} ${filter.order}, id ASC`;
    if (branches.length === 0) return [];
    if (branches.length > MAX_BRANCHES) {
      return this.statement(`SELECT * FROM peers WHERE ${where.join(' AND ')} ${innerOrder} LIMIT @limit OFFSET @offset`).all(params);
    }
    const index = filter.sort === 'id' ? 'peers_search_id' : indexName(filter.sort, filter.order.toLowerCase());
    const rest = where.filter((w) => w !== 'guest = 0' && !w.startsWith('category =') && !w.startsWith('status IN'));
    const p = { ...params };
    if (touched) p.cells = JSON.stringify([...touched]);
    const parts = branches.map((b, i) => {
      p[`bc${i}`] = b.category;
      p[`bs${i}`] = b.status;
      const conds = ['guest = 0', `category = @bc${i}`, `status = @bs${i}`, ...rest];
      // Rows a walk passes over to fill the page (the kept ones spread evenly along the
      // order), against the rows of the cells in reach.
      const walkCost = (params.reach * b.rows) / b.kept;
      const fromCells = touched && walkCost > WALK_RATIO * params.reach && b.inReach < walkCost;
      const source = fromCells ? 'peers INDEXED BY peers_search_cell' : `peers INDEXED BY ${index}`;
      if (fromCells) conds.push('cell IN (SELECT value FROM json_each(@cells))');
      return `SELECT * FROM (SELECT * FROM ${source} WHERE ${conds.join(' AND ')} ${innerOrder} LIMIT @reach)`;
    });
    const sql = `SELECT * FROM (${parts.join(' UNION ALL ')}) ${innerOrder} LIMIT @limit OFFSET @offset`;
    return this.statement(sql).all(p);
  }

  // A tag names few channels (those with a tagged publicity): read them by id.
  byTag(tag, where, params, orderBy) {
    const ids = this.tagged.all(tag).map((r) => r.id);
    const p = { ...params, ids: JSON.stringify(ids) };
    const cond = `${where.join(' AND ')} AND id IN (SELECT value FROM json_each(@ids))`;
    const total = this.statement(`SELECT COUNT(*) AS n FROM peers WHERE ${cond}`).get(p).n;
    const rows = total > params.offset
      ? this.statement(`SELECT * FROM peers WHERE ${cond} ${orderBy} LIMIT @limit OFFSET @offset`).all(p) : [];
    return { total, rows };
  }
}

module.exports = { ChannelSearch };
