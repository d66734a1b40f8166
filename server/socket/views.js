'use strict';
const { eventPacket } = require('./fanout');

// The public view of each user with a live socket, read once when it comes online and
// kept current by its own changes, so announcing a member costs no store lookup; and the
// announcement of each ("getAddPeerSA" on a room's namespace), encoded once and kept until
// the view changes, so telling a newcomer of a room of thousands encodes nothing.
class Views {
  constructor() {
    this.byId = new Map();
  }

  get(id) {
    const entry = this.byId.get(id);
    return entry ? entry.view : undefined;
  }

  has(id) { return this.byId.has(id); }

  set(id, view) { this.byId.set(id, { view, packets: new Map() }); }

  // Only the given attributes change.
  merge(id, attrs) {
    const view = this.get(id);
    if (view) this.set(id, { ...view, ...attrs });
  }

  delete(id) { this.byId.delete(id); }

  // The "getAddPeerSA" packet of user `id` on "/<nsId>", or null when it is not online.
  announcement(id, nsId) {
    const entry = this.byId.get(id);
    if (!entry) return null;
    let packet = entry.packets.get(nsId);
    if (!packet) {
      packet = eventPacket(`/${nsId}`, JSON.stringify(['getAddPeerSA', { data: entry.view }]));
      // A user is in a few rooms at most; the bound keeps a hostile one from growing it.
      if (entry.packets.size >= 8) entry.packets.clear();
      entry.packets.set(nsId, packet);
    }
    return packet;
  }
}

module.exports = { Views };
