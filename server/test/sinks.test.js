'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer } = require('./helpers');

test('analytics sinks answer like the services and give back what they received', async (t) => {
  const env = await startServer();
  t.after(() => env.stop());
  const ga = JSON.stringify({ client_id: 'c1', events: [{ name: 'Room_Channel_View_like', params: {} }] });
  const mp = await fetch(`${env.url}/mp/collect?measurement_id=G-TEST&api_secret=s3`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: ga });
  assert.equal(mp.status, 204);
  const amp = await fetch(`${env.url}/2/httpapi`, { method: 'POST', headers: { 'Content-Type': 'application/json', Accept: '*/*' }, body: '{"api_key":"k","events":[{"event_type":"a"},{"event_type":"b"}]}' });
  assert.equal(amp.status, 200);
  assert.equal((await amp.json()).events_ingested, 2);
  assert.equal((await fetch(`${env.url}/2/httpapi`, { method: 'POST', body: 'not json' })).status, 200);

  const [seen] = await (await fetch(`${env.url}/_sink/mp`)).json();
  assert.equal(seen.body, ga, 'the raw body');
  assert.deepEqual(seen.query, { measurement_id: 'G-TEST', api_secret: 's3' });
  assert.equal(seen.headers['content-type'], 'application/json');
  const amplitude = await (await fetch(`${env.url}/_sink/amplitude`)).json();
  assert.equal(amplitude.length, 2);
  assert.equal(amplitude[1].body, 'not json');
  assert.equal((await fetch(`${env.url}/_sink/mp`, { method: 'DELETE' })).status, 204);
  assert.deepEqual(await (await fetch(`${env.url}/_sink/mp`)).json(), []);
  assert.ok(env.lines.every((l) => !l.includes('s3')), 'the API secret is never logged');

  await fetch(`${env.url}/mp/collect`, { method: 'POST', headers: { Cookie: 'connect.sid=secret-session' }, body: '{}' });
  const withCookie = await (await fetch(`${env.url}/_sink/mp`)).json();
  assert.equal(withCookie[0].headers.cookie, '[redacted]');
});

test('a server reachable from elsewhere keeps its recordings to itself', async (t) => {
  const env = await startServer({ sinks: false });
  t.after(() => env.stop());
  assert.equal((await fetch(`${env.url}/mp/collect`, { method: 'POST', body: '{}' })).status, 204);
  for (const kind of ['mp', 'amplitude', 'socket']) assert.equal((await fetch(`${env.url}/_sink/${kind}`)).status, 404);
});
