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

// Loads the sample world (`channelCount` channels) into an empty store; media come from
// the generated cache.
function seed(db, attachments, media, channelCount = data.BASE_CHANNELS) {
  const channels = data.channels(channelCount);
  const sampleFile = (name) => {
    const file = path.join(media, name);
    return fs.existsSync(file) ? file : null;
  };

  const load = db.transaction(() => {
    const cat = db.prepare('INSERT INTO categories (id, name) VALUES (?, ?)');
    for (const [id, name] of data.CATEGORIES) cat.run(id, name);

    const peer = db.prepare(`INSERT INTO peers (id, username, password_hash, network, name, email, status, category,
      likes, dislikes, message, aboutme, tz, country, city, latitude, longitude, priority)
      VALUES (@id, @username, @password_hash, @network, @name, @email, @status, @category, @likes, @dislikes,
      @message, @aboutme, @tz, @country, @city, @latitude, @longitude, @priority)`);
    for (const c of channels) {
      peer.run({ ...c, password_hash: c.username ? hashPassword(c.username) : null });
      const picture = sampleFile(pictureOf(c.id));
      if (picture) {
        attachments.addFromFile({ name: 'image', type: 'binary', mimetype: 'image/png', res_model: 'res.partner', res_id: c.id }, picture);
      }
    }

    const tag = db.prepare('INSERT INTO tags (name, value, label) VALUES (?, ?, ?)');
    const tagIds = {};
    for (const name of data.TAGS) tagIds[name] = Number(tag.run(name, name, name).lastInsertRowid);

    const pub = db.prepare('INSERT INTO publicities (owner_id, priority, comment, attachment) VALUES (?, 1, ?, ?)');
    const pubTag = db.prepare('INSERT INTO publicity_tags (publicity_id, tag_id) VALUES (?, ?)');
    for (const [owner, kind, file, tags] of data.PUBLICITIES) {
      const id = Number(pub.run(owner, `Sample ${kind}`, file).lastInsertRowid);
      for (const t of tags) pubTag.run(id, tagIds[t]);
      const source = sampleFile(file);
      if (source) {
        attachments.addFromFile({ name: `publicity.${id}`, type: 'binary', mimetype: MIME[path.extname(file)],
          res_model: 'res.partner', res_id: owner }, source);
      }
    }

    const list = db.prepare('INSERT INTO lists (owner_id, name, sel) VALUES (?, ?, 1)');
    const member = db.prepare('INSERT INTO list_partners (list_id, position, partner_id) VALUES (?, ?, ?)');
    for (const [owner, name, partners] of data.LISTS) {
      const id = Number(list.run(owner, name).lastInsertRowid);
      partners.forEach((p, i) => member.run(id, i, p));
    }

    const msg = db.prepare(`INSERT INTO messages (author_id, res_id, is_internal, body, subject, date)
      VALUES (?, ?, ?, ?, ?, ?)`);
    const names = Object.fromEntries(channels.map((c) => [c.id, c.name]));
    data.MESSAGES.forEach(([author, res, internal, body], i) => {
      const date = new Date(Date.UTC(2024, 0, 2, 15, 4 + i)).toISOString().slice(0, 19).replace('T', ' ');
      msg.run(author, res, internal, body, names[author], date);
    });
  });
  load();
}

// The ids whose pictures the media cache holds (the base world's).
function sampleIds() { return data.channels().map((c) => c.id); }

module.exports = { seed, sampleIds };
