'use strict';
// The sample world: categories, 40 channels (more on request, for tests and benchmarks
// of long result lists) and three accounts whose password equals their user name. These
// passwords exist only here, for local runs and tests.

const CATEGORIES = [
  [1, 'Music'], [2, 'Gaming'], [3, 'Talk'], [4, 'Sports'], [5, 'Education'],
  [6, 'Travel'], [7, 'Entertainment'], [8, 'Cooking'],
];

const WORDS = ['Aurora', 'Bolero', 'Cumbia', 'Delta', 'Eco', 'Faro', 'Guadua', 'Horizonte', 'Iris', 'Jaguar',
  'Kiwi', 'Luna', 'Maracas', 'Nevado', 'Orquidea', 'Paramo', 'Quetzal', 'Rio', 'Salsa', 'Tayrona'];
const STATUS_CYCLE = ['stream', 'online', 'stream', 'offline', 'online', 'private', 'stream', 'online', 'censure', 'offline'];
const CITIES = [
  ['CO', 'Bogota', 4.711, -74.0721], ['CO', 'Medellin', 6.2442, -75.5812], ['CO', 'Cali', 3.4516, -76.532],
  ['CO', 'Ibague', 4.4389, -75.2322], ['PE', 'Lima', -12.0464, -77.0428], ['MX', 'Mexico City', 19.4326, -99.1332],
  ['ES', 'Madrid', 40.4168, -3.7038], ['AR', 'Buenos Aires', -34.6037, -58.3816],
];

const ACCOUNTS = [
  { id: 7, username: 'streamer', name: 'Streamer', network: 'phone', email: 'streamer@example.org', status: 'online', tz: 'America/Bogota' },
  { id: 41, username: 'viewer', name: 'Viewer', network: 'google', email: 'viewer@example.org', status: 'offline', tz: 'Europe/Madrid' },
  { id: 42, username: 'guest', name: 'Guest', network: 'facebook', email: 'guest@example.org', status: 'offline', tz: 'UTC' },
];

// Which sample account the web sign-in page offers for each network.
const NETWORK_ACCOUNTS = { apple: 'streamer', google: 'viewer', facebook: 'guest', phone: 'streamer' };

const BASE_CHANNELS = 40;
// Ids 41 and 42 belong to the accounts; extra channels follow them.
const FIRST_EXTRA_ID = 43;

function extraStatus(id) {
  if (id < FIRST_EXTRA_ID) return null;
  return id % 2 === 0 ? 'stream' : 'online';
}

// `count` channels (at least the 40 of the base world) plus the accounts without a channel
// of their own. Extra channels all fall into the default filter (category 7, streaming or
// online), so that a long result list is easy to ask for.
function channels(count = BASE_CHANNELS) {
  const out = [];
  const extra = Math.max(0, count - BASE_CHANNELS);
  const ids = [];
  for (let id = 1; id <= BASE_CHANNELS; id += 1) ids.push(id);
  for (let i = 0; i < extra; i += 1) ids.push(FIRST_EXTRA_ID + i);
  for (const id of ids) {
    const account = ACCOUNTS.find((a) => a.id === id);
    const [country, city, lat, lon] = CITIES[id % CITIES.length];
    out.push({
      id,
      username: account ? account.username : null,
      name: account ? account.name : `${WORDS[id % WORDS.length]} ${id}`,
      network: account ? account.network : '',
      email: account ? account.email : '',
      status: account ? account.status : extraStatus(id) || STATUS_CYCLE[id % STATUS_CYCLE.length],
      // Most channels sit in the default search category so the first grid is full.
      category: id >= FIRST_EXTRA_ID || id % 3 !== 0 ? 7 : (id % 8) + 1,
      likes: (id * 7) % 23,
      dislikes: (id * 3) % 5,
      message: `Welcome to channel ${id}`,
      aboutme: `Sample channel number ${id}`,
      tz: account ? account.tz : 'America/Bogota',
      country,
      city,
      latitude: lat + ((id % 5) - 2) * 0.01,
      longitude: lon + ((id % 7) - 3) * 0.01,
      priority: BASE_CHANNELS - id + (id === 7 ? 100 : 0),
    });
  }
  for (const account of ACCOUNTS.filter((a) => a.id > 40)) {
    out.push({
      ...account, category: 7, likes: 0, dislikes: 0, message: '', aboutme: '',
      country: 'CO', city: 'Bogota', latitude: 4.711, longitude: -74.0721, priority: 0,
    });
  }
  return out;
}

const TAGS = ['music', 'games', 'travel', 'cooking', 'live', 'news', 'salsa', 'mountains', 'streamer'];

// Promotional items: [owner, kind, media file, tag names]
const PUBLICITIES = [
  [7, 'video', 'promo-ball.mp4', ['streamer', 'live']],
  [7, 'image', 'promo-1.png', ['streamer']],
  [3, 'video', 'promo-bars.mp4', ['music', 'salsa']],
  [12, 'video', 'promo-snow.mp4', ['games']],
  [5, 'image', 'promo-2.png', ['travel', 'mountains']],
  [9, 'image', 'promo-3.png', ['cooking']],
  [14, 'image', 'promo-1.png', ['news', 'live']],
];

// Lists of the accounts: [owner, name, partners]; guest has none on purpose.
const LISTS = [
  [7, 'WorkList', [3, 5, 8]],
  [41, 'WorkList', [7, 12, 3]],
];

const MESSAGES = [
  // [author, res_id, is_internal, body]
  [41, 7, 0, 'Hello channel!'],
  [3, 7, 0, 'Great stream'],
  [41, 7, 1, 'Hi streamer, private hello'],
  [7, 41, 1, 'Hi viewer, thanks for watching'],
  [5, 3, 0, 'Nice music'],
];

module.exports = { BASE_CHANNELS, CATEGORIES, ACCOUNTS, NETWORK_ACCOUNTS, channels, TAGS, PUBLICITIES, LISTS, MESSAGES };
