// Sky Dart offline: this worker keeps one copy of the whole game (the page,
// its code, its data and its icons) in the browser's cache, so the second
// visit starts from there, with or without a network.
//
// Each build writes its own version and file list into this file
// (web/pack.js fills in the two placeholders below), and the browser
// installs a worker whose file differs as a new one: it fetches the new
// build into a cache of its own while the old one still serves the page,
// and once it takes over it deletes every older cache of the game, so two
// builds are never mixed and none is left behind.
'use strict';

const version = '@VERSION@';
const files = @FILES@;
const prefix = 'skydart-';
const cacheName = prefix + version;

self.addEventListener('install', (event) => {
  // `cache: 'no-cache'`: each file checked with the server, so an old copy
  // in the browser's HTTP cache never goes in under the new version's name
  // (an unchanged one costs a 304 and no download).
  event.waitUntil(caches.open(cacheName).then((cache) =>
    cache.addAll(files.map((file) => new Request(file, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith(prefix) && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page tells a waiting worker to take over once the game in it has
// everything it needs, so a new build never swaps files under a page that
// is still loading the old one.
self.addEventListener('message', (event) => {
  if (event.data === 'skydart-take-over') self.skipWaiting();
  if (event.data === 'skydart-version' && event.source) event.source.postMessage({ version });
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // The site's own address is its page.
  const scope = new URL(self.registration.scope);
  const name = url.pathname === scope.pathname ? 'index.html' : url.pathname.slice(scope.pathname.length);
  if (!files.includes(name)) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(name))
    .then((cached) => cached || fetch(request)));
});
