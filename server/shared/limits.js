'use strict';
const { WindowCounter } = require('../http/limits/window-counter');
const { RedisWindowCounter } = require('./window-counter');

// Makes the sliding-window counters of the limits: in this process's memory, or in
// Redis when the processes of a deployment share it, so a limit taken on one process
// counts on every other. Both answer take / add / give / count / retryAfterMs; callers
// await them (the memory one answers at once).
function counterFactory(shared, now) {
  if (!shared) return (name, windowMs) => new WindowCounter({ windowMs, now });
  return (name, windowMs) => new RedisWindowCounter({ shared, name, windowMs, now });
}

module.exports = { counterFactory };
