'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, requestFrom, manualClock: clock } = require('./helpers');


// Runs `count` requests `parallel` at a time; returns their answers.
async function flood(count, parallel, send) {
  const answers = [];
  for (let i = 0; i < count; i += parallel) {
    const batch = [];
    for (let j = i; j < Math.min(count, i + parallel); ++j) batch.push(send(j));
    answers.push(...(await Promise.all(batch)));
  }
  return answers;
}

const tally = (answers) => answers.reduce((m, a) => ({ ...m, [a.status]: (m[a.status] || 0) + 1 }), {});

test('phone codes: one address guessing for ten minutes takes no account, another address still signs in', async (t) => {
  const now = clock();
  const env = await startServer({ webSignIn: false, clock: now });
  t.after(() => env.stop());
  const { url, config } = env;
  const attacker = '127.0.0.1';
  const code = (from, phone) => requestFrom(from, url, 'POST', '/auth/phone/code', { json: { phone } });
  const verify = (from, id, guess) => requestFrom(from, url, 'POST', '/auth/phone/verify', { json: { verification_id: id, verification_code: guess } });

  // Fresh ids for fresh numbers: only the source's share of codes is handed out.
  const asked = await flood(200, 20, (i) => code(attacker, `+1555${String(i).padStart(7, '0')}`));
  assert.deepEqual(tally(asked), { 201: config.phoneCodesPerSource, 429: 200 - config.phoneCodesPerSource });
  const ids = asked.filter((a) => a.status === 201).map((a) => a.data.verification_id);

  // Ten simulated minutes of guessing over those ids, 2 000 guesses in all: every
  // guess past the source's bound is refused before it is compared.
  const guesses = [];
  for (let minute = 0; minute < 10; ++minute) {
    if (minute) now.advance(60 * 1000);
    guesses.push(...(await flood(200, 20, (i) => verify(attacker, ids[i % ids.length], String(i).padStart(6, '0')))));
  }
  const compared = env.lines.filter((l) => l === 'phone: verification refused: wrong code').length;
  assert.equal(guesses.filter((g) => g.status === 200).length, 0, 'no guess became a token');
  assert.equal(compared, config.phoneFailuresPerSource, 'guesses compared in the ten minutes');
  assert.equal(guesses.filter((g) => g.status === 429).length, 2000 - config.phoneFailuresPerSource);
  assert.ok(guesses.filter((g) => g.status === 429).every((g) => Number(g.headers['retry-after']) >= 1), 'refusals say when to retry');

  // Even the right code is refused to the guessing source while its wrong ones count.
  const mine = await code('127.0.0.3', '+15550000999');
  const sent = await requestFrom('127.0.0.3', url, 'GET', `/_phone/sent?verification_id=${mine.data.verification_id}`);
  assert.equal((await verify(attacker, mine.data.verification_id, sent.data.code)).status, 429);

  // The user on another address gets a code and signs in as the phone account.
  const user = '127.0.0.2';
  const own = await code(user, '+15550001234');
  assert.equal(own.status, 201);
  const text = await requestFrom(user, url, 'GET', `/_phone/sent?verification_id=${own.data.verification_id}`);
  const verified = await verify(user, own.data.verification_id, text.data.code);
  assert.equal(verified.status, 200);
  const signedIn = await requestFrom(user, url, 'POST', '/auth', { json: { username: '', password: verified.data.token } });
  assert.equal(signedIn.status, 200);
  assert.equal(signedIn.data.username, 'streamer');
});

test('phone codes: a number has one code at a time and one source cannot fill the waiting codes', async (t) => {
  const env = await startServer({ phonePendingMax: 25 });
  t.after(() => env.stop());
  const code = (from, phone) => requestFrom(from, env.url, 'POST', '/auth/phone/code', { json: { phone } });
  const first = await code('127.0.0.2', '+15550001111');
  const second = await code('127.0.0.2', '+15550001111');
  assert.equal((await requestFrom('127.0.0.2', env.url, 'GET', `/_phone/sent?verification_id=${first.data.verification_id}`)).status, 404,
    'asking again replaces the waiting code');
  assert.equal((await requestFrom('127.0.0.2', env.url, 'GET', `/_phone/sent?verification_id=${second.data.verification_id}`)).status, 200);
  // Two busy sources take their share; a third, legitimate one still gets its code.
  for (const source of ['127.0.0.3', '127.0.0.4']) await flood(100, 20, (i) => code(source, `+1666${source.at(-1)}${String(i).padStart(6, '0')}`));
  assert.equal((await code('127.0.0.5', '+15550002222')).status, 201);
});

test('passwords: parallel guessers from one address are held back, the owner elsewhere signs in', async (t) => {
  const now = clock();
  const env = await startServer({ clock: now });
  t.after(() => env.stop());
  const { url, config } = env;
  const guess = (from, password) => requestFrom(from, url, 'POST', '/auth', { json: { username: 'streamer', password } });

  const answers = await flood(96, 32, (i) => guess('127.0.0.2', `wrong-${i}`));
  const counts = tally(answers);
  assert.equal(counts[200], undefined);
  const tries = Math.min(config.passwordSourceFailures, config.passwordFreeFailures + config.passwordAccountSourceShare);
  assert.equal(counts[401], tries, 'the source gets its bound of tries, parallel ones included');
  assert.equal(counts[429], 96 - tries);
  assert.equal((await guess('127.0.0.2', 'streamer')).status, 429, 'the source waits even with the right password');

  // Window after window the guessers come back; the owner still signs in each time.
  for (let window = 0; window < 3; ++window) {
    if (window) {
      now.advance(config.passwordWindowMs + 1);
      const again = tally(await flood(64, 32, (i) => guess('127.0.0.2', `again-${window}-${i}`)));
      assert.equal(again[401], config.passwordAccountSourceShare, 'a slowed-down account takes the source\'s share only');
    }
    const owner = await guess('127.0.0.3', 'streamer');
    assert.equal(owner.status, 200, 'the owner on another address signs in');
    assert.equal(owner.data.id, 7);
  }
  now.advance(config.passwordWindowMs + 1);
  assert.equal((await guess('127.0.0.2', 'streamer')).status, 200, 'the window over, the source may try again');
});

test('passwords: after its fifth failure an account takes a bounded number of guesses a window from all addresses', async (t) => {
  const now = clock();
  const env = await startServer({ clock: now });
  t.after(() => env.stop());
  const { url, config } = env;
  const sources = Array.from({ length: 40 }, (_, i) => `127.0.1.${i + 1}`);
  // Five simulated minutes, every address guessing once every six seconds.
  const perMinute = [];
  for (let minute = 0; minute < 5; ++minute) {
    let reached = 0;
    for (let tick = 0; tick < 10; ++tick) {
      const answers = await Promise.all(sources.map((s, i) => requestFrom(s, url, 'POST', '/auth', { json: { username: 'viewer', password: `guess-${minute}-${tick}-${i}` } })));
      assert.ok(answers.every((a) => a.status === 401 || a.status === 429));
      reached += answers.filter((a) => a.status === 401).length;
      now.advance(6000);
    }
    perMinute.push(reached);
  }
  assert.ok(perMinute[0] <= config.passwordFreeFailures + config.passwordAccountRate, `first minute: ${perMinute}`);
  for (const n of perMinute.slice(1)) assert.ok(n <= config.passwordAccountRate, `per minute: ${perMinute}`);
  assert.ok(perMinute.every((n) => n > 0), 'the account is slowed down, never locked');
});

test('anonymous sign-in: guests per address are bounded and unused ones expire with their sessions', async (t) => {
  const now = clock();
  const env = await startServer({ clock: now, guestsPerSource: 5 });
  t.after(() => env.stop());
  const { url, server } = env;
  const guests = async () => (await server.db.get('SELECT COUNT(*) AS n FROM peers WHERE guest = 1')).n;
  const before = await guests();
  const answers = await flood(1000, 50, () => requestFrom('127.0.0.2', url, 'POST', '/auth', { json: { anonymous: true } }));
  assert.deepEqual(tally(answers), { 200: 5, 429: 995 });
  assert.equal(await guests(), before + 5, 'a thousand attempts make five guests');
  const other = await requestFrom('127.0.0.3', url, 'POST', '/auth', { json: { anonymous: true } });
  assert.equal(other.status, 200, 'another address still gets one');

  // One guest keeps a connection; the others are left alone past the time to live.
  const cookieOf = (a) => a.headers['set-cookie'][0].split(';')[0];
  const made = answers.filter((a) => a.status === 200);
  const kept = env.client('kept');
  Object.assign(kept, { sid: made[0].data['connect.sid'], cookie: cookieOf(made[0]) });
  await kept.join(made[0].data.id);
  now.advance(env.config.guestTtlMs + 1);
  await server.expireGuests();
  assert.equal(await guests(), before + 1, 'only the connected guest stays');
  assert.equal((await requestFrom('127.0.0.2', url, 'GET', '/peers/7', { cookie: cookieOf(made[1]) })).status, 401, 'its session went too');
  assert.equal((await requestFrom('127.0.0.2', url, 'GET', '/peers/7', { cookie: cookieOf(made[0]) })).status, 200);
  assert.ok(env.lines.includes('auth: 5 unused guests expired (5 removed)'), env.lines.filter((l) => l.includes('guests')).join(' | '));
});

test('source address: X-Forwarded-For counts only from a configured proxy', async (t) => {
  const cases = [
    { name: 'no proxy configured: the header is ignored', trustedProxies: [], separate: false },
    { name: 'from the configured proxy: each forwarded address has its own bound', trustedProxies: ['127.0.0.2'], separate: true },
    { name: 'a proxy range', trustedProxies: ['127.0.0.0/30'], separate: true },
  ];
  for (const c of cases) {
    const env = await startServer({ guestsPerSource: 1, trustedProxies: c.trustedProxies });
    const guest = (forwarded) => requestFrom('127.0.0.2', env.url, 'POST', '/auth', { json: { anonymous: true }, headers: { 'X-Forwarded-For': forwarded } });
    assert.equal((await guest('10.0.0.1')).status, 200, c.name);
    assert.equal((await guest('10.0.0.2')).status, c.separate ? 200 : 429, c.name);
    assert.equal((await guest('10.0.0.2')).status, 429, c.name);
    await env.stop();
  }
});
