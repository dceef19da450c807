// The page's service worker: keeps the page, its code and its data in a cache of this build, so
// the game starts again with no network. The build writes its version (a hash of the files) and
// the file list below; a new build is a new worker, which the browser finds at the next start,
// fills its own cache with and then serves; older caches go when it takes over.
const CACHE = 'brindle-@BRINDLE_WEB_VERSION@';
const FILES = [@BRINDLE_WEB_FILES@];

self.addEventListener('install', (event) => {
  // Checked with the server (not taken from the browser's HTTP cache unasked), so the cache holds
  // this build; a file the page has just downloaded is not sent again.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: 'no-cache'}))))
    .then(() => self.skipWaiting()));
});

// The page asks to keep the language packages it has loaded ({keep: ['lang/CODE.json', ...]}):
// the current language's starts with the page offline too. Only such names are taken.
self.addEventListener('message', (event) => {
  const keep = (event.data && Array.isArray(event.data.keep) ? event.data.keep : [])
    .filter((f) => typeof f === 'string' && /^lang\/[a-z]{2}(-[a-z]{2})?\.(json|data)$/.test(f));
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(keep.map((f) =>
    cache.match(f).then((hit) => hit || cache.add(new Request(f, {cache: 'no-cache'})))))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('brindle-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The cached copy first; what the cache does not hold comes from the network. The page's query
// (?scene=) does not make another page.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, {ignoreSearch: event.request.mode === 'navigate'}))
    .then((hit) => hit || fetch(event.request)));
});
