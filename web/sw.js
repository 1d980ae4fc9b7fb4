// The page's service worker: the whole site kept in a cache named for its version, so that
// the page opens and the editor runs with the network off. A new version (this file changes
// with every file of the site) fetches the new site beside the old one and takes over once
// no page of the old one is open; the old cache then goes.
'use strict';

const kCache = 'marledit-@SITE_VERSION@';
// The files the page loads, with the start of each one's SHA-256 as built ('./' is
// index.html). The manifest and the icons it names are kept as the browser asks for them.
const kSite = {
  './': '@index.html@', 'page.js': '@page.js@', 'marledit.js': '@marledit.js@',
  'marledit.wasm': '@marledit.wasm@', 'page_terrain.js': '@page_terrain.js@',
  'icon-32.png': '@icon-32.png@',
};

// What the page has just loaded comes from the browser's own cache, where that holds this
// version's bytes; the rest from the network.
async function fetched(url, hash) {
  try {
    const kept = await fetch(url, {cache: 'only-if-cached', mode: 'same-origin'});
    const sum = await crypto.subtle.digest('SHA-256', await kept.clone().arrayBuffer());
    const start = [...new Uint8Array(sum, 0, 4)].map((b) => (b + 256).toString(16).slice(1));
    if (kept.ok && start.join('') === hash) return kept;
  } catch (error) {
    // not kept: from the network
  }
  return fetch(url, {cache: 'reload'});
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => Promise.all(
      Object.entries(kSite).map(async ([url, hash]) => {
        const response = await fetched(url, hash);
        if (!response.ok) throw new TypeError(url);
        if (url === './') await cache.put('index.html', response.clone());
        await cache.put(url, response);
      }))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
      names.filter((name) => name.startsWith('marledit-') && name !== kCache)
          .map((name) => caches.delete(name)))));
});

// The site from the cache; anything else (or a file the cache lacks) from the network, and
// kept when it is the site's.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  event.respondWith(caches.open(kCache).then((cache) => cache.match(request, {ignoreSearch: true})
      .then((hit) => hit || fetch(request).then((response) => {
        if (response.ok && request.url.startsWith(registration.scope))
          cache.put(request, response.clone());
        return response;
      }))));
});
