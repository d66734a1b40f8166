'use strict';

// Guests that nobody uses any more: anonymous sign-in makes one per request, so without
// this every attempt would stay in the store for good. A guest that is not connected and
// whose newest session (or, without one, whose record) is older than the time to live
// loses its sessions and device credentials; its record goes too unless something it
// made (messages, pictures, lists, tags, promotional items, transfers) still points at it.
class Guests {
  constructor(db) {
    this.db = db;
    this.stale = db.prepare(`SELECT p.id FROM peers p WHERE p.guest = 1 AND p.username IS NULL
      AND COALESCE((SELECT MAX(s.created_at) FROM sessions s WHERE s.peer_id = p.id), 0) < ?`);
    this.dropSessions = db.prepare('DELETE FROM sessions WHERE peer_id = ?');
    this.dropCredentials = db.prepare('DELETE FROM credentials WHERE peer_id = ?');
    this.referenced = db.prepare(`SELECT
      EXISTS (SELECT 1 FROM messages WHERE author_id = @id OR res_id = @id)
      OR EXISTS (SELECT 1 FROM attachments WHERE res_model = 'res.partner' AND res_id = @id)
      OR EXISTS (SELECT 1 FROM lists WHERE owner_id = @id)
      OR EXISTS (SELECT 1 FROM list_partners WHERE partner_id = @id)
      OR EXISTS (SELECT 1 FROM tags WHERE owner_id = @id)
      OR EXISTS (SELECT 1 FROM publicities WHERE owner_id = @id)
      OR EXISTS (SELECT 1 FROM transfers WHERE partner_id = @id OR partner_rel = @id)
      OR EXISTS (SELECT 1 FROM dialers WHERE emit = @id OR receive = @id) AS used`);
    this.dropPeer = db.prepare('DELETE FROM peers WHERE id = ?');
    this.expireTx = db.transaction((ids) => {
      let removed = 0;
      for (const id of ids) {
        this.dropSessions.run(id);
        this.dropCredentials.run(id);
        if (!this.referenced.get({ id }).used) removed += this.dropPeer.run(id).changes;
      }
      return removed;
    });
  }

  // Expires the guests unused since `before` (ms) for which `connected(id)` is false;
  // returns { expired, removed } (the guests whose sessions went, and whose record went).
  expire(before, connected) {
    const ids = this.stale.all(before).map((r) => r.id).filter((id) => !connected(id));
    return { expired: ids.length, removed: ids.length ? this.expireTx(ids) : 0 };
  }
}

module.exports = { Guests };
