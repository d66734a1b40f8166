'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { Directory } = require('../socket/directory');

// Processes joined by an in-memory bus: what one sends reaches every other, in order.
function network() {
  const handlers = new Map();
  const bus = (name) => ({
    send: (msg) => { for (const [other, h] of handlers) if (other !== name) h(JSON.parse(JSON.stringify(msg))); },
    on: (h) => handlers.set(name, h),
  });
  const lost = [];
  const make = (name) => new Directory({
    node: name, bus: bus(name), beatMs: 60000, lostMs: 60000, log: () => {},
    localView: (u) => ({ id: u, name: `user ${u}` }),
    onLost: (ns, user, processLost) => lost.push([name, ns, user, processLost]),
  });
  return { make, lost };
}

test('every process knows who is where, a late one learns it, one that stops takes its users along', () => {
  const { make, lost } = network();
  const a = make('a');
  const b = make('b');
  a.start();
  b.start();
  assert.equal(a.join(7, 41, { id: 41 }), true, 'the first socket of 41 on /7 anywhere');
  assert.equal(b.join(7, 41, { id: 41 }), false, 'a second process with 41 on /7');
  b.join(7, 42, { id: 42 });
  for (const d of [a, b]) {
    assert.deepEqual(d.members(7).sort(), [41, 42]);
    assert.ok(d.online(41) && d.online(42));
  }
  assert.equal(a.elsewhere(7, 41), true);
  assert.equal(a.elsewhere(7, 42), true);
  assert.equal(b.elsewhere(7, 42), false);
  assert.deepEqual(a.viewOf(42), { id: 42 });
  // Room-wide events cross only to where somebody of the room is.
  a.join(41, 41, { id: 41 });
  assert.equal(b.membersElsewhere(41), true);
  assert.equal(a.membersElsewhere(41), false);
  assert.equal(a.roomElsewhere(41), true, '41 is on /7 too, which b holds members of');
  assert.deepEqual(b.namespacesOf(41).sort(), [41, 7]);
  a.leave(41, 41);

  // 41 leaves a's /7 but is still there on b.
  assert.equal(a.leave(7, 41), false);
  assert.ok(b.has(7, 41));

  // A process that starts later asks, and gets everything with the views.
  const c = make('c');
  c.start();
  assert.deepEqual(c.members(7).sort(), [41, 42]);
  assert.deepEqual(c.viewOf(42), { id: 42, name: 'user 42' });
  assert.equal(c.memberCount(7), 2);

  // b stops: its users are on /7 nowhere else, so they are lost for a and c.
  b.close();
  assert.equal(a.memberCount(7), 0);
  assert.equal(c.online(41), false);
  assert.deepEqual(lost.filter(([who]) => who === 'a').map(([, ns, u, processLost]) => [ns, u, processLost]).sort(),
    [[7, 41, true], [7, 42, true]]);
  assert.equal(a.leads(), true, 'a has the lowest id left');
  assert.equal(c.leads(), false);
  a.close();
  c.close();
});
