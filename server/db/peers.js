'use strict';
const crypto = require('crypto');
const { promisify } = require('util');

// Hashing runs on libuv's thread pool: a sign-in never holds up the event loop, so other
// requests go on while passwords are checked.
const scrypt = promisify(crypto.scrypt);

const STATUSES = ['offline', 'online', 'censure', 'stream', 'private'];
// Ids are 32-bit in the store; a larger one names nobody.
const MAX_ID = 2147483647;

function hashPassword(password) {
  const salt = crypto.randomBytes(16);
  const hash = crypto.scryptSync(String(password), salt, 32);
  return `scrypt$${salt.toString('hex')}$${hash.toString('hex')}`;
}

async function checkPassword(password, stored) {
  if (typeof stored !== 'string' || typeof password !== 'string') return false;
  const [kind, saltHex, hashHex] = stored.split('$');
  if (kind !== 'scrypt' || !saltHex || !hashHex) return false;
  const expected = Buffer.from(hashHex, 'hex');
  const actual = await scrypt(password, Buffer.from(saltHex, 'hex'), expected.length);
  return crypto.timingSafeEqual(expected, actual);
}

// What an unknown user name is checked against, so it takes as long as a known one and
// the answer's time does not tell which names exist.
const NOBODY = hashPassword(crypto.randomBytes(16).toString('hex'));

// What anybody signed in may read about a peer (a channel's tile, a room member).
function publicView(row, extra = {}) {
  return {
    id: row.id,
    name: row.name,
    status: row.status,
    category: row.category,
    likes: row.likes,
    dislikes: row.dislikes,
    message: row.message,
    aboutme: row.aboutme,
    lang: row.lang,
    birthday: row.birthday,
    latitude: row.latitude,
    longitude: row.longitude,
    browser: '',
    ...extra,
  };
}

// The user's own record: the public part plus account fields; never the password hash.
function ownView(row, extra = {}) {
  return publicView(row, {
    username: row.username || '',
    email: row.email,
    tz: row.tz,
    country: row.country,
    city: row.city,
    network: row.network,
    ansafone: !!row.ansafone,
    notification: !!row.notification,
    ...extra,
  });
}

class Peers {
  constructor(db) {
    this.db = db;
    // Told of every record update (the socket hub keeps the views of online users).
    this.onChange = null;
  }

  // 0 stands for "no category", what a client without the category list sends.
  async categoryAllowed(id) {
    return id === 0 || (await this.db.get('SELECT 1 AS found FROM categories WHERE id = ?', [id])) !== undefined;
  }

  async byId(id) {
    const n = Number(id);
    if (!Number.isSafeInteger(n) || n < 1 || n > MAX_ID) return null;
    return (await this.db.get('SELECT * FROM peers WHERE id = ?', [n])) || null;
  }

  async byUsername(name) {
    if (typeof name !== 'string' || name === '' || name.length > 200) return null;
    return (await this.db.get('SELECT * FROM peers WHERE username = ?', [name])) || null;
  }

  // Resolves with the peer when the password is its own, else with null.
  async verify(username, password) {
    const row = await this.byUsername(username);
    const ok = await checkPassword(String(password), row && row.password_hash ? row.password_hash : NOBODY);
    return ok && row && row.password_hash ? row : null;
  }

  // The guest is named after its id, which only the insert hands out: both in one
  // transaction, so no reader ever sees a guest without its name.
  async createGuest() {
    const id = await this.db.transaction(async (tx) => {
      const row = await tx.get(`INSERT INTO peers (name, network, status, category, guest, tz)
        VALUES ('', 'anonymous', 'offline', 7, 1, 'UTC') RETURNING id`);
      await tx.run('UPDATE peers SET name = ? WHERE id = ?', [`Guest ${row.id}`, row.id]);
      return row.id;
    });
    return this.byId(id);
  }

  // Only whitelisted columns with checked values reach the UPDATE (the names come from
  // pickEditable's table, never from a request).
  async update(id, changes) {
    const keys = Object.keys(changes).filter((k) => k in EDITABLE);
    if (keys.length === 0) return this.byId(id);
    const sets = keys.map((k) => `${k} = @${k}`).join(', ');
    const values = { id };
    for (const k of keys) values[k] = changes[k];
    const row = await this.db.get(`UPDATE peers SET ${sets} WHERE id = @id RETURNING *`, values);
    if (row && this.onChange) this.onChange(row);
    return row || null;
  }

  async messageCount(id) {
    return (await this.db.get('SELECT COUNT(*) AS n FROM messages WHERE res_id = ? AND is_internal = 0', [id])).n;
  }
}

// Reads the editable account fields of a body; unknown keys are ignored and a wrong type
// is an error, so the store never holds a number where text belongs.
const EDITABLE = {
  name: 'text', email: 'text', message: 'text', aboutme: 'text', lang: 'text', tz: 'text',
  country: 'text', city: 'text', birthday: 'text', status: 'status', category: 'int',
  ansafone: 'bool', notification: 'bool', latitude: 'latitude', longitude: 'longitude',
};
const RANGES = { latitude: [-90, 90], longitude: [-180, 180] };

// The refusal text for a position outside the globe, or null for a good one.
function positionError(key, value) {
  const [low, high] = RANGES[key];
  return typeof value === 'number' && value >= low && value <= high ? null : `${key} must be a number from ${low} to ${high}`;
}

// A whole number as JSON or form fields carry it: never a boolean, an empty text or a fraction.
function wholeNumber(value) {
  if (typeof value === 'number') return Number.isSafeInteger(value) ? value : null;
  if (typeof value === 'string' && /^-?\d{1,15}$/.test(value)) return Number(value);
  return null;
}

function pickEditable(body, allowed) {
  const changes = {};
  for (const key of allowed) {
    if (!(key in body)) continue;
    const value = body[key];
    if (value === null || value === undefined) continue;
    switch (EDITABLE[key]) {
      case 'text':
        if (typeof value !== 'string' || value.length > 2000) return { error: `${key} must be text` };
        changes[key] = value;
        break;
      case 'status':
        if (!STATUSES.includes(value)) return { error: 'unknown status' };
        changes[key] = value;
        break;
      case 'int':
        if (wholeNumber(value) === null) return { error: `${key} must be a whole number` };
        changes[key] = wholeNumber(value);
        break;
      case 'bool':
        if (typeof value !== 'boolean' && value !== 0 && value !== 1 && value !== 'true' && value !== 'false') return { error: `${key} must be true or false` };
        changes[key] = value === true || value === 1 || value === 'true' ? 1 : 0;
        break;
      case 'latitude':
      case 'longitude':
        if (positionError(key, value)) return { error: positionError(key, value) };
        changes[key] = value;
        break;
      default:
        break;
    }
  }
  return { changes };
}

module.exports = { MAX_ID, Peers, publicView, ownView, hashPassword, checkPassword, pickEditable, positionError, STATUSES };
