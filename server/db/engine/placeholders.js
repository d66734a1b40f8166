'use strict';
// Statements are written once, with SQLite's placeholders: `?` in order, or `@name`
// bound from an object. PostgreSQL numbers its placeholders ($1, $2, ...), so each
// statement is rewritten once and kept with the order its values are read in. Quoted
// text and identifiers are copied as they stand.
function toNumbered(sql) {
  let out = '';
  const names = [];
  let positional = 0;
  let i = 0;
  while (i < sql.length) {
    const c = sql[i];
    if (c === "'" || c === '"') {
      const end = sql.indexOf(c, i + 1);
      const stop = end < 0 ? sql.length : end + 1;
      out += sql.slice(i, stop);
      i = stop;
    } else if (c === '?') {
      positional += 1;
      out += `$${positional}`;
      i += 1;
    } else if (c === '@' && /[A-Za-z_]/.test(sql[i + 1] || '')) {
      const name = /^[A-Za-z_][A-Za-z0-9_]*/.exec(sql.slice(i + 1))[0];
      let n = names.indexOf(name);
      if (n < 0) n = names.push(name) - 1;
      out += `$${n + 1}`;
      i += name.length + 1;
    } else {
      out += c;
      i += 1;
    }
  }
  if (positional && names.length) throw new Error('a statement mixes ? and @name placeholders');
  return { text: out, names: positional ? null : names };
}

// The values of a rewritten statement, in placeholder order.
function valuesFor(names, params) {
  if (params === undefined) return [];
  if (names === null || Array.isArray(params)) return Array.isArray(params) ? params : [params];
  return names.map((name) => {
    if (!(name in params)) throw new Error(`missing named parameter "${name}"`);
    return params[name];
  });
}

module.exports = { toNumbered, valuesFor };
