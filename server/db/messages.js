'use strict';
const { MAX_ID } = require('./peers');

function utcNow() { return new Date().toISOString().slice(0, 19).replace('T', ' '); }

function view(row) {
  return {
    id: row.id, message_type: row.message_type, body: row.body, is_internal: !!row.is_internal,
    res_id: row.res_id, author_id: row.author_id, subject: row.subject, date: row.date, status: row.status,
  };
}

function flag(value, fallback) {
  if (value === true || value === 'true' || value === 1) return true;
  if (value === false || value === 'false' || value === 0) return false;
  return fallback;
}

// Author and addressee come from the session and the namespace, never from the payload.
function readMessage(attrs, maxBody = 100000) {
  if (!attrs || typeof attrs !== 'object' || Array.isArray(attrs)) return { error: 'message must be an object' };
  const body = attrs.body === undefined ? '' : attrs.body;
  if (typeof body !== 'string' || body.length > maxBody) return { error: `body must be text of at most ${maxBody} characters` };
  const type = attrs.message_type === undefined ? 'text' : attrs.message_type;
  if (typeof type !== 'string' || type.length > 40) return { error: 'message_type must be text' };
  const subject = attrs.subject === undefined || attrs.subject === null ? '' : attrs.subject;
  if (typeof subject !== 'string' || subject.length > 200) return { error: 'subject must be text' };
  return { message: { body, message_type: type, subject, is_internal: flag(attrs.is_internal, true) } };
}

class Messages {
  constructor(db) { this.db = db; }

  async add(authorId, resId, message) {
    const row = await this.db.get(`INSERT INTO messages (message_type, body, is_internal, res_id, author_id, subject, date, status)
      VALUES (@message_type, @body, @is_internal, @res_id, @author_id, @subject, @date, 0) RETURNING *`, {
      message_type: message.message_type, body: message.body, is_internal: message.is_internal ? 1 : 0,
      res_id: resId, author_id: authorId, subject: message.subject, date: utcNow(),
    });
    return view(row);
  }

  async byId(id) {
    const n = Number(id);
    const row = Number.isSafeInteger(n) && n > 0 && n <= MAX_ID ? await this.db.get('SELECT * FROM messages WHERE id = ?', [n]) : null;
    return row ? view(row) : null;
  }

  // True when the status changed. A status only moves forward: sent, received, viewed.
  async setStatus(id, status) {
    return (await this.db.run('UPDATE messages SET status = @status WHERE id = @id AND status < @status', { id, status })).changes > 0;
  }

  async conversation(a, b, limit) {
    const rows = await this.db.all(`SELECT * FROM messages WHERE is_internal = 1 AND
      ((author_id = @a AND res_id = @b) OR (author_id = @b AND res_id = @a)) ORDER BY id DESC LIMIT @limit`, { a, b, limit });
    return rows.reverse().map(view);
  }
}

// A record a client sends back names a stored message by its id; null when it names none.
function messageId(attrs) {
  if (!attrs || typeof attrs !== 'object' || attrs.id === undefined || attrs.id === null) return null;
  const n = Number(attrs.id);
  return Number.isSafeInteger(n) && n > 0 && n <= MAX_ID ? n : NaN;
}

const STATUS = { SENT: 0, RECEIVED: 1, VIEWED: 2 };

module.exports = { Messages, readMessage, messageId, STATUS };
