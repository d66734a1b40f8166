'use strict';

// A positive whole number from a path, query or body value, or null.
// Ids are 32-bit in the store, so a larger number names no record.
const MAX_ID = 2147483647;
function intId(value) {
  if (typeof value === 'number') return Number.isSafeInteger(value) && value > 0 && value <= MAX_ID ? value : null;
  if (typeof value !== 'string' || !/^\d{1,15}$/.test(value)) return null;
  const n = Number(value);
  return n > 0 && n <= MAX_ID ? n : null;
}

function isObject(value) { return value !== null && typeof value === 'object' && !Array.isArray(value); }

// Bodies must be JSON objects (or form fields); anything else is treated as empty.
function body(req) { return isObject(req.body) ? req.body : {}; }

function fail(res, status, message) { return res.status(status).json({ error: message }); }

// Express 4 does not catch rejected promises or throws in async handlers by itself.
const wrap = (fn) => (req, res, next) => {
  try {
    const out = fn(req, res, next);
    if (out && typeof out.catch === 'function') out.catch(next);
  } catch (err) {
    next(err);
  }
};

module.exports = { intId, isObject, body, fail, wrap };
