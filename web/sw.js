// The page's service worker: the whole site kept in a cache named for its version, so that
// the page opens and the editor runs with the network off. A new version (this file changes
// with every file of the site) fetches the new site beside the old one and takes over once
// no page of the old one is open; the old cache then goes.
'use strict';

const kCache = 'marledit-@SITE_VERSION@';
const kSite = ['./', 'index.html', 'page.js', 'marledit.js', 'marledit.wasm', 'page_terrain.js',
               'manifest.webmanifest', 'icon-32.png', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then(
      (cache) => cache.addAll(kSite.map((url) => new Request(url, {cache: 'reload'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
      names.filter((name) => name.startsWith('marledit-') && name !== kCache)
          .map((name) => caches.delete(name)))));
});

// The site from the cache, anything else (or a file the cache lacks) from the network.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(kCache)
                        .then((cache) => cache.match(event.request, {ignoreSearch: true}))
                        .then((hit) => hit || fetch(event.request)));
});
