'use strict';
const fs = require('fs');
const path = require('path');
const { hashPassword } = require('../db/peers');
const { pictureName } = require('./media');
const data = require('./data');

const MIME = { '.png': 'image/png', '.mp4': 'video/mp4' };

// The generated picture of a channel: extra channels share the base world's pictures, so
// a large sample costs no extra image generation.
function pictureOf(id) {
  return id <= data.BASE_CHANNELS + 2 ? pictureName(id) : pictureName(((id - 1) % data.BASE_CHANNELS) + 1);
}

const PEER_COLUMNS = ['id', 'username', 'password_hash', 'network', 'name', 'email', 'status', 'category',
  'likes', 'dislikes', 'message', 'aboutme', 'tz', 'country', 'city', 'latitude', 'longitude', 'priority'];
const ATTACHMENT_COLUMNS = ['name', 'type', 'mimetype', 'res_model', 'res_id', 'store_fname', 'file_size', 'time'];
// Rows per INSERT: a 100 000-channel sample is a few hundred statements, not 200 000
// round trips, and stays below both engines' limits on bound values.
const BATCH = 500;

async function insertMany(tx, table, columns, rows) {
  for (let start = 0; start < rows.length; start += BATCH) {
    const batch = rows.slice(start, start + BATCH);
    const tuple = `(${columns.map(() => '?').join(', ')})`;
    await tx.run(`INSERT INTO ${table} (${columns.join(', ')}) VALUES ${batch.map(() => tuple).join(', ')}`,
      batch.flatMap((row) => columns.map((c) => (row[c] === undefined ? null : row[c]))));
  }
}

// Loads the sample world (`channelCount` channels) into an empty store through the
// transaction `tx`; media come from the generated cache.
async function seed(tx, attachments, media, channelCount = data.BASE_CHANNELS) {
  const channels = data.channels(channelCount);
  const sampleFile = (name) => {
    const file = path.join(media, name);
    return fs.existsSync(file) ? file : null;
  };

  for (const [id, name] of data.CATEGORIES) await tx.run('INSERT INTO categories (id, name) VALUES (?, ?)', [id, name]);

  await insertMany(tx, 'peers', PEER_COLUMNS, channels.map((c) => ({ ...c, password_hash: c.username ? hashPassword(c.username) : null })));
  const pictures = [];
  for (const c of channels) {
    const picture = sampleFile(pictureOf(c.id));
    if (picture) {
      pictures.push({ name: 'image', type: 'binary', mimetype: 'image/png', res_model: 'res.partner', res_id: c.id,
        ...attachments.copyIn(picture), time: Date.now() });
    }
  }
  await insertMany(tx, 'attachments', ATTACHMENT_COLUMNS, pictures);

  const tagIds = {};
  for (const name of data.TAGS) {
    tagIds[name] = (await tx.get('INSERT INTO tags (name, value, label) VALUES (?, ?, ?) RETURNING id', [name, name, name])).id;
  }

  for (const [owner, kind, file, tags] of data.PUBLICITIES) {
    const { id } = await tx.get('INSERT INTO publicities (owner_id, priority, comment, attachment) VALUES (?, 1, ?, ?) RETURNING id',
      [owner, `Sample ${kind}`, file]);
    for (const t of tags) await tx.run('INSERT INTO publicity_tags (publicity_id, tag_id) VALUES (?, ?)', [id, tagIds[t]]);
    const source = sampleFile(file);
    if (source) {
      await attachments.addFromFile({ name: `publicity.${id}`, type: 'binary', mimetype: MIME[path.extname(file)],
        res_model: 'res.partner', res_id: owner }, source, tx);
    }
  }

  for (const [owner, name, partners] of data.LISTS) {
    const { id } = await tx.get('INSERT INTO lists (owner_id, name, sel) VALUES (?, ?, 1) RETURNING id', [owner, name]);
    for (const [i, p] of partners.entries()) await tx.run('INSERT INTO list_partners (list_id, position, partner_id) VALUES (?, ?, ?)', [id, i, p]);
  }

  const names = Object.fromEntries(channels.map((c) => [c.id, c.name]));
  for (const [i, [author, res, internal, body]] of data.MESSAGES.entries()) {
    const date = new Date(Date.UTC(2024, 0, 2, 15, 4 + i)).toISOString().slice(0, 19).replace('T', ' ');
    await tx.run(`INSERT INTO messages (author_id, res_id, is_internal, body, subject, date)
      VALUES (?, ?, ?, ?, ?, ?)`, [author, res, internal, body, names[author], date]);
  }
}

// The ids whose pictures the media cache holds (the base world's).
function sampleIds() { return data.channels().map((c) => c.id); }

module.exports = { seed, sampleIds };
