'use strict';

// Guests that nobody uses any more: anonymous sign-in makes one per request, so without
// this every attempt would stay in the store for good. A guest that is not connected and
// whose newest session (or, without one, whose record) is older than the time to live
// loses its sessions and device credentials; its record goes too unless something it
// made (messages, pictures, lists, tags, promotional items, transfers) still points at it.
class Guests {
  constructor(db) { this.db = db; }

  // Expires the guests unused since `before` (ms) for which `connected(id)` is false;
  // resolves with { expired, removed } (the guests whose sessions went, and whose record
  // went). Each guest goes in a transaction of its own, so a sweep over many never holds
  // the store for long.
  async expire(before, connected) {
    const stale = await this.db.all(`SELECT p.id FROM peers p WHERE p.guest = 1 AND p.username IS NULL
      AND COALESCE((SELECT MAX(s.created_at) FROM sessions s WHERE s.peer_id = p.id), 0) < ?`, [before]);
    const ids = stale.map((r) => r.id).filter((id) => !connected(id));
    let removed = 0;
    for (const id of ids) removed += await this.db.transaction((tx) => expireOne(tx, id));
    return { expired: ids.length, removed };
  }
}

// 1 when the guest's record went too.
async function expireOne(tx, id) {
  await tx.run('DELETE FROM sessions WHERE peer_id = ?', [id]);
  await tx.run('DELETE FROM credentials WHERE peer_id = ?', [id]);
  const { used } = await tx.get(`SELECT
    EXISTS (SELECT 1 FROM messages WHERE author_id = @id OR res_id = @id)
    OR EXISTS (SELECT 1 FROM attachments WHERE res_model = 'res.partner' AND res_id = @id)
    OR EXISTS (SELECT 1 FROM lists WHERE owner_id = @id)
    OR EXISTS (SELECT 1 FROM list_partners WHERE partner_id = @id)
    OR EXISTS (SELECT 1 FROM tags WHERE owner_id = @id)
    OR EXISTS (SELECT 1 FROM publicities WHERE owner_id = @id)
    OR EXISTS (SELECT 1 FROM transfers WHERE partner_id = @id OR partner_rel = @id)
    OR EXISTS (SELECT 1 FROM dialers WHERE emit = @id OR receive = @id) AS used`, { id });
  if (used) return 0;
  return (await tx.run('DELETE FROM peers WHERE id = ? AND guest = 1 AND username IS NULL', [id])).changes;
}

module.exports = { Guests };
