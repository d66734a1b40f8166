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

// What the two engines write differently: SQLite is told which index a branch walks (its
// planner would otherwise pick the filter's index and sort) and takes a list of ids as
// JSON text; PostgreSQL's planner picks the index from its statistics by itself and takes
// a list as an array.
const DIALECTS = {
  sqlite: {
    from: (index) => `peers INDEXED BY ${index}`,
    inList: (column, name) => `${column} IN (SELECT value FROM json_each(@${name}))`,
    list: (ids) => JSON.stringify(ids),
  },
  postgres: {
    from: () => 'peers',
    inList: (column, name) => `${column} = ANY(CAST(@${name} AS integer[]))`,
    list: (ids) => ids,
  },
};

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
    this.dialect = DIALECTS[db.dialect];
  }

  // The public message count of each channel of `ids`, in one statement.
  async messageCounts(ids) {
    const counts = new Map();
    if (!ids.length) return counts;
    const rows = await this.db.all(`SELECT res_id, COUNT(*) AS n FROM messages
      WHERE ${this.dialect.inList('res_id', 'ids')} AND is_internal = 0 GROUP BY res_id`, { ids: this.dialect.list(ids) });
    for (const r of rows) counts.set(r.res_id, r.n);
    return counts;
  }

  // filter: { category (id or null), statuses (list; empty for all), tag (text or null),
  // near ({ lat, lon, km } or null), sort (column), order ('ASC'|'DESC'), page, perPage }.
  // Answers { total, rows }.
  async search(filter) {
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

    const cells = await this.db.all(`SELECT category, status, cell, n FROM peer_cells WHERE ${where.filter((w) => !w.startsWith('(ux')).join(' AND ')}`, params);
    const counted = await this.count(cells, near, where, params);
    if (counted.total === 0 || params.offset >= counted.total) return { total: counted.total, rows: [] };
    return { total: counted.total, rows: await this.page(cells, counted, where, params, filter) };
  }

  // The exact count, the cells the radius reaches (null without a radius) and how many
  // channels each category and status keeps there.
  async count(cells, near, where, params) {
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
    // The cells the radius cuts through, counted row by row in one statement.
    if (boundary.size) {
      const rows = await this.db.all(`SELECT category, status, COUNT(*) AS n FROM ${this.dialect.from('peers_search_cell')}
        WHERE ${where.join(' AND ')} AND ${this.dialect.inList('cell', 'boundary')} GROUP BY category, status`,
      { ...params, boundary: this.dialect.list([...boundary]) });
      for (const r of rows) keep(comboKey(r), r.n);
    }
    let total = 0;
    for (const n of kept.values()) total += n;
    return { total, touched, kept };
  }

  // One branch per category and status, merged by the page's order. A branch whose
  // channels are dense enough is read in order from its sort index, as far as the page
  // reaches; a sparse one (a radius that keeps few of them) reads the cells the radius
  // reaches and sorts those; one without channels in reach is left out.
  async page(cells, { touched, kept }, where, params, filter) {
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
      return this.db.all(`SELECT * FROM peers WHERE ${where.join(' AND ')} ${innerOrder} LIMIT @limit OFFSET @offset`, params);
    }
    const index = filter.sort === 'id' ? 'peers_search_id' : indexName(filter.sort, filter.order.toLowerCase());
    const rest = where.filter((w) => w !== 'guest = 0' && !w.startsWith('category =') && !w.startsWith('status IN'));
    const p = { ...params };
    if (touched) p.cells = this.dialect.list([...touched]);
    const parts = branches.map((b, i) => {
      p[`bc${i}`] = b.category;
      p[`bs${i}`] = b.status;
      const conds = ['guest = 0', `category = @bc${i}`, `status = @bs${i}`, ...rest];
      // Rows a walk passes over to fill the page (the kept ones spread evenly along the
      // order), against the rows of the cells in reach.
      const walkCost = (params.reach * b.rows) / b.kept;
      const fromCells = touched && walkCost > WALK_RATIO * params.reach && b.inReach < walkCost;
      const source = this.dialect.from(fromCells ? 'peers_search_cell' : index);
      if (fromCells) conds.push(this.dialect.inList('cell', 'cells'));
      return `SELECT * FROM (SELECT * FROM ${source} WHERE ${conds.join(' AND ')} ${innerOrder} LIMIT @reach) AS b${i}`;
    });
    const sql = `SELECT * FROM (${parts.join(' UNION ALL ')}) AS branches ${innerOrder} LIMIT @limit OFFSET @offset`;
    return this.db.all(sql, p);
  }

  // A tag names few channels (those with a tagged publicity): read them by id.
  async byTag(tag, where, params, orderBy) {
    const ids = (await this.db.all(`SELECT DISTINCT p.owner_id AS id FROM tags t
      JOIN publicity_tags pt ON pt.tag_id = t.id JOIN publicities p ON p.id = pt.publicity_id
      WHERE lower(t.name) = lower(?)`, [tag])).map((r) => r.id);
    const p = { ...params, ids: this.dialect.list(ids) };
    const cond = `${where.join(' AND ')} AND ${this.dialect.inList('id', 'ids')}`;
    const total = (await this.db.get(`SELECT COUNT(*) AS n FROM peers WHERE ${cond}`, p)).n;
    const rows = total > params.offset
      ? await this.db.all(`SELECT * FROM peers WHERE ${cond} ${orderBy} LIMIT @limit OFFSET @offset`, p) : [];
    return { total, rows };
  }
}

module.exports = { ChannelSearch };
