'use strict';
// Tables of the reference server. Lists and tag links are rows, not JSON, so a partner
// can be looked up without parsing text; peers hold the few per-user settings directly.
module.exports = `
CREATE TABLE IF NOT EXISTS peers (
  id INTEGER PRIMARY KEY,
  username TEXT UNIQUE,
  password_hash TEXT,
  network TEXT NOT NULL DEFAULT '',
  name TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'offline',
  category INTEGER NOT NULL DEFAULT 0,
  likes INTEGER NOT NULL DEFAULT 0,
  dislikes INTEGER NOT NULL DEFAULT 0,
  message TEXT NOT NULL DEFAULT '',
  aboutme TEXT NOT NULL DEFAULT '',
  lang TEXT NOT NULL DEFAULT 'en',
  tz TEXT NOT NULL DEFAULT 'UTC',
  country TEXT NOT NULL DEFAULT '',
  city TEXT NOT NULL DEFAULT '',
  birthday TEXT NOT NULL DEFAULT '2015-01-01',
  latitude REAL NOT NULL DEFAULT 0,
  longitude REAL NOT NULL DEFAULT 0,
  priority INTEGER NOT NULL DEFAULT 0,
  ansafone INTEGER NOT NULL DEFAULT 0,
  notification INTEGER NOT NULL DEFAULT 0,
  guest INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS sessions (
  sid TEXT PRIMARY KEY,
  peer_id INTEGER NOT NULL REFERENCES peers(id),
  created_at INTEGER NOT NULL,
  credential TEXT
);
CREATE TABLE IF NOT EXISTS credentials (
  digest TEXT PRIMARY KEY,
  peer_id INTEGER NOT NULL REFERENCES peers(id),
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS categories (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS messages (
  id INTEGER PRIMARY KEY,
  message_type TEXT NOT NULL DEFAULT 'text',
  body TEXT NOT NULL DEFAULT '',
  is_internal INTEGER NOT NULL DEFAULT 1,
  res_id INTEGER NOT NULL,
  author_id INTEGER NOT NULL,
  subject TEXT NOT NULL DEFAULT '',
  date TEXT NOT NULL,
  status INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS messages_pair ON messages(res_id, author_id);
CREATE TABLE IF NOT EXISTS attachments (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  type TEXT NOT NULL DEFAULT 'binary',
  mimetype TEXT NOT NULL,
  res_model TEXT NOT NULL,
  res_id INTEGER NOT NULL,
  store_fname TEXT NOT NULL,
  file_size INTEGER NOT NULL,
  time INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS attachments_owner ON attachments(res_model, res_id, name);
CREATE TABLE IF NOT EXISTS lists (
  id INTEGER PRIMARY KEY,
  owner_id INTEGER NOT NULL,
  name TEXT NOT NULL DEFAULT 'WorkList',
  sel INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS list_partners (
  list_id INTEGER NOT NULL REFERENCES lists(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  partner_id INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS tags (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  value TEXT NOT NULL DEFAULT '',
  label TEXT NOT NULL DEFAULT '',
  owner_id INTEGER
);
CREATE TABLE IF NOT EXISTS publicities (
  id INTEGER PRIMARY KEY,
  owner_id INTEGER NOT NULL,
  priority INTEGER NOT NULL DEFAULT 0,
  latitude REAL NOT NULL DEFAULT 0,
  longitude REAL NOT NULL DEFAULT 0,
  comment TEXT NOT NULL DEFAULT '',
  attachment TEXT
);
CREATE TABLE IF NOT EXISTS publicity_tags (
  publicity_id INTEGER NOT NULL REFERENCES publicities(id) ON DELETE CASCADE,
  tag_id INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS dialers (
  id INTEGER PRIMARY KEY,
  emit INTEGER NOT NULL,
  receive INTEGER NOT NULL,
  passroom TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT '',
  type TEXT NOT NULL DEFAULT 'stream'
);
CREATE TABLE IF NOT EXISTS transfers (
  id INTEGER PRIMARY KEY,
  partner_id INTEGER NOT NULL,
  partner_rel INTEGER NOT NULL,
  coins INTEGER NOT NULL,
  shortcut INTEGER NOT NULL DEFAULT 0,
  comment TEXT NOT NULL DEFAULT ''
);
`;
