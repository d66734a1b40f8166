'use strict';
// What makes a channel search cost the same at 40 channels and at 100 000: every filter
// of the search path has an index, and the count of a filter comes from per-cell totals
// instead of a walk over every matching row.
//
// A cell is one degree of latitude by one degree of longitude. `peer_cells` holds, for
// each guest flag, category, status and cell, how many peers sit there; triggers keep it
// true on every insert, update and delete, so nothing else in the server has to know.

const SORT_KEYS = ['priority', 'likes', 'dislikes', 'name'];
const CELL_COLUMNS = 361;

// The unit vector of a position, so a distance test is a dot product the store computes
// itself: distance <= r exactly when ux*x + uy*y + uz*z >= cos(r / earth radius).
const COLUMNS = {
  ux: 'REAL GENERATED ALWAYS AS (cos(radians(latitude)) * cos(radians(longitude))) VIRTUAL',
  uy: 'REAL GENERATED ALWAYS AS (cos(radians(latitude)) * sin(radians(longitude))) VIRTUAL',
  uz: 'REAL GENERATED ALWAYS AS (sin(radians(latitude))) VIRTUAL',
  cell: `INTEGER GENERATED ALWAYS AS ((CAST(floor(latitude) AS INTEGER) + 90) * ${CELL_COLUMNS}
    + CAST(floor(longitude) AS INTEGER) + 180) VIRTUAL`,
};

function indexName(key, order) { return `peers_search_${key}_${order}`; }

const INDEXES = [
  // The id order, and the boundary cells of a distance count.
  'CREATE INDEX IF NOT EXISTS peers_search_id ON peers(guest, category, status)',
  // Covering, so counting a cell the radius cuts through reads neither rows nor trigonometry.
  'CREATE INDEX IF NOT EXISTS peers_search_cell ON peers(guest, cell, status, category, ux, uy, uz)',
  // One per sort key and direction, each with the id ascending between equal keys, so a
  // page is read in order and the walk stops at its last record.
  ...SORT_KEYS.flatMap((key) => [
    `CREATE INDEX IF NOT EXISTS ${indexName(key, 'asc')} ON peers(guest, category, status, ${key} ASC, id ASC)`,
    `CREATE INDEX IF NOT EXISTS ${indexName(key, 'desc')} ON peers(guest, category, status, ${key} DESC, id ASC)`,
  ]),
  // A channel's public message count on its tile.
  'CREATE INDEX IF NOT EXISTS messages_public ON messages(res_id, is_internal)',
  // The tag filter: a tag by name, its publicities, their owners.
  'CREATE INDEX IF NOT EXISTS tags_name ON tags(lower(name))',
  'CREATE INDEX IF NOT EXISTS publicity_tags_tag ON publicity_tags(tag_id, publicity_id)',
];

const CELLS = `
CREATE TABLE IF NOT EXISTS peer_cells (
  guest INTEGER NOT NULL,
  category INTEGER NOT NULL,
  status TEXT NOT NULL,
  cell INTEGER NOT NULL,
  n INTEGER NOT NULL,
  PRIMARY KEY (guest, category, status, cell)
) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS peer_cells_insert AFTER INSERT ON peers BEGIN
  INSERT INTO peer_cells (guest, category, status, cell, n) VALUES (NEW.guest, NEW.category, NEW.status, NEW.cell, 1)
    ON CONFLICT (guest, category, status, cell) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER IF NOT EXISTS peer_cells_delete AFTER DELETE ON peers BEGIN
  UPDATE peer_cells SET n = n - 1
    WHERE guest = OLD.guest AND category = OLD.category AND status = OLD.status AND cell = OLD.cell;
  DELETE FROM peer_cells WHERE n <= 0;
END;
CREATE TRIGGER IF NOT EXISTS peer_cells_update
AFTER UPDATE OF guest, category, status, latitude, longitude ON peers
WHEN OLD.guest IS NOT NEW.guest OR OLD.category IS NOT NEW.category OR OLD.status IS NOT NEW.status
  OR OLD.cell IS NOT NEW.cell
BEGIN
  UPDATE peer_cells SET n = n - 1
    WHERE guest = OLD.guest AND category = OLD.category AND status = OLD.status AND cell = OLD.cell;
  DELETE FROM peer_cells WHERE n <= 0;
  INSERT INTO peer_cells (guest, category, status, cell, n) VALUES (NEW.guest, NEW.category, NEW.status, NEW.cell, 1)
    ON CONFLICT (guest, category, status, cell) DO UPDATE SET n = n + 1;
END;
`;

// Brings a store of any age up to the search layout; a store made before it gets its
// columns, indexes and cell totals here, once.
function ensureSearchIndex(db) {
  const have = new Set(db.prepare('SELECT name FROM pragma_table_xinfo(\'peers\')').all().map((c) => c.name));
  const build = db.transaction(() => {
    for (const [name, type] of Object.entries(COLUMNS)) {
      if (!have.has(name)) db.exec(`ALTER TABLE peers ADD COLUMN ${name} ${type}`);
    }
    const hadCells = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'peer_cells'").get();
    db.exec(CELLS);
    if (!hadCells) {
      db.exec(`INSERT INTO peer_cells (guest, category, status, cell, n)
        SELECT guest, category, status, cell, COUNT(*) FROM peers GROUP BY guest, category, status, cell`);
    }
    for (const sql of INDEXES) db.exec(sql);
  });
  build();
}

module.exports = { ensureSearchIndex, indexName, SORT_KEYS, CELL_COLUMNS, INDEXES };
