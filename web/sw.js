// Offline play: the site's files are kept in a cache at install; requests go to the network
// first (so a new build is picked up) and fall back to the cache when there is none.
'use strict';
const CACHE = 'vexa-site-v1';
const SITE = ['./', 'index.html', 'vexa.js', 'vexa.wasm', 'vexa.data', 'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(SITE)).then(() => self.skipWaiting()));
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
        caches.match(request, {ignoreSearch: true}).then((hit) => {
          if (hit) return hit;
          if (request.mode === 'navigate') return caches.match('index.html');
          return new Response('', {status: 504, statusText: 'offline'});
        })));
});
