// The page's service worker: keeps every file of one build under a cache named by the build's hash, so
// the game starts and plays without a network; a new build (a new sw.js) fills its own cache and then
// drops the old one. scripts/build-web fills in the build's hash and its files.
'use strict';
const kBuild = '@BUILD@';
const kCache = 'gatewarden-' + kBuild;
const kFiles = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(
    keys.filter((key) => key.startsWith('gatewarden-') && key !== kCache).map((key) => caches.delete(key))))
    .then(() => self.clients.claim()));
});

// The page itself comes from the network when it can (so a new build is seen at once) and from the
// cache otherwise; every other file has a content-hashed name and comes from the cache first.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(() => caches.open(kCache).then((cache) => cache.match('./'))
      .then((hit) => hit || Response.error())));
    return;
  }
  event.respondWith(caches.open(kCache).then((cache) => cache.match(request)).then((hit) => hit || fetch(request)));
});
