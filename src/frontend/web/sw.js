// The page's service worker: frakt starts without the server once it has
// been loaded. It keeps the files of its own build, each checked against the
// SHA-256 the build wrote here (a server already holding another build gives
// other bytes, which are not kept). The page names its files by their
// content's hash (frakt.wasm?v=...), so those are served from the cache; the
// page itself and the licences come from the server whenever it answers, so
// that a new build is never served stale, and from the cache when it does
// not.
'use strict';
const BUILD = '@BUILD_ID@';
const FILES = @BUILD_FILES@;
const CACHE = `frakt-${BUILD}`;
const PAGE = new URL('./', self.registration.scope).href;

function base64(buffer) {
  let s = '';
  const bytes = new Uint8Array(buffer);
  for (let i = 0; i < bytes.length; i += 32768) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
  return btoa(s);
}

async function sameBuild(address, response) {
  if (!response.ok) return false;
  const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
  return base64(digest) === FILES[address];
}

const immutable = (address) => address.includes('?v=');

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    for (const address of Object.keys(FILES)) {
      // What the page fetched a moment ago is in the browser's HTTP cache,
      // so nothing is downloaded twice; what is not, or is of another
      // build, comes from the server.
      let response = await fetch(address, {cache: 'force-cache'});
      if (!(await sameBuild(address, response))) response = await fetch(address, {cache: 'reload'});
      if (!(await sameBuild(address, response))) throw new Error(`${address} is not of build ${BUILD}`);
      await cache.put(address, response);
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('frakt-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// What the cache has for the request: the page for the page's addresses
// (its folder, index.html, with any query), else the file itself.
async function fromCache(request) {
  const cache = await caches.open(CACHE);
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (url.href === PAGE || url.href === `${PAGE}index.html`) return cache.match(PAGE);
  return cache.match(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode !== 'navigate' && immutable(request.url)) {
    event.respondWith(fromCache(request).then((hit) => hit || fetch(request)));
    return;
  }
  event.respondWith(fetch(request).catch(async (error) => {
    const hit = await fromCache(request);
    if (hit) return hit;
    throw error;
  }));
});
