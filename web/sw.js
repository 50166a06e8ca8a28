// Offline play: the site's files are kept in a cache at install; requests go to the network
// first (so a new build is picked up) and fall back to the cache when there is none. Each build
// has a cache of its own (the game files' hashes are filled in by the build), and installing it
// drops the older ones. A CJK language's glyphs and the tables of languages other than English are
// not part of the install: the page asks for them to be kept once the player chose that language,
// and a new build keeps them again.
'use strict';
const VERSIONS = {/*versions*/};
const versioned = (name) => (VERSIONS[name] ? `${name}?v=${VERSIONS[name]}` : name);
const CACHE = `vexa-site-${Object.values(VERSIONS).map((v) => v.slice(0, 4)).join('') || 'dev'}`;
const SITE = ['./', 'index.html', versioned('vexa.js'), versioned('vexa.wasm'), versioned('vexa.data'),
              'manifest.webmanifest', 'icon.svg'];

// The files fetched when a language is chosen: a CJK face, a table of another language than English.
const ON_DEMAND = /glyphs-[A-Za-z-]+\.otf|strings-[A-Za-z-]+\.json/;

// The on-demand files an older build's cache holds, by name.
const glyphsKept = async () => {
  const names = new Set();
  for (const n of (await caches.keys()).filter((n) => n !== CACHE))
    for (const r of await (await caches.open(n)).keys()) names.add(ON_DEMAND.exec(r.url)?.[0]);
  return [...names].filter((n) => VERSIONS[n]);
};

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((c) => c.addAll(SITE)
      .then(() => c.add('tuning.json').catch(() => {}))  // a site may have none
      .then(glyphsKept)
      .then((names) => Promise.all(names.map((n) => c.add(versioned(n)).catch(() => {})))))
    .then(() => self.skipWaiting()));
});

// The page fetched a language's glyphs or table, maybe before this worker took charge of it.
self.addEventListener('message', (event) => {
  const name = event.data?.keep;
  if (!VERSIONS[name] || !ON_DEMAND.test(name)) return;
  event.waitUntil(caches.open(CACHE).then((c) => c.add(versioned(name))).catch(() => {}));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(CACHE).then((c) => c.put(request, copy));
        }
        return response;
      })
      .catch(() =>
        // A page's address may carry settings (?automation); a game file's version must match.
        caches.match(request, {ignoreSearch: request.mode === 'navigate'}).then((hit) => {
          if (hit) return hit;
          if (request.mode === 'navigate') return caches.match('index.html');
          return new Response('', {status: 504, statusText: 'offline'});
        })));
});
