'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer } = require('./helpers');

// The sign-in screen links to these pages and the user's browser opens them: no session,
// a page of its own (not the 404 answer of an unknown path), no scripts.
test('the terms and privacy pages answer without a session', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  for (const [route, heading] of [['/terms', 'Terms and Conditions'], ['/privacity', 'Privacy Policy']]) {
    const res = await fetch(env.url + route, { headers: { Accept: 'text/html' } });
    assert.equal(res.status, 200, route);
    assert.match(res.headers.get('content-type'), /^text\/html/, route);
    assert.doesNotMatch(res.headers.get('content-security-policy'), /script-src/, route);
    const html = await res.text();
    assert.match(html, new RegExp(`<h1>${heading}</h1>`), route);
    assert.doesNotMatch(html, /<script/, route);
    const style = await fetch(env.url + '/signin.css');
    assert.equal(style.status, 200, 'the pages\' style sheet');
  }
  assert.equal((await fetch(env.url + '/privacy')).status, 404, 'only the linked addresses');
});
