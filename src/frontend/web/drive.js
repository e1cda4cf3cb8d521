// Drive C: of the page: the folder /c of the program's file system, kept in
// the browser's IndexedDB (emscripten's IDBFS), read before the program
// starts and written after the DOS changed it. The first save or upload asks
// the browser to keep it for good (persistent storage).
(function () {
  'use strict';
  var page = window.frakt;

  // Every change the DOS makes to /c marks it dirty; the next wait of the
  // program writes all changes at once, and so does the page being hidden or
  // left. A change made while the program does not wait (a drawing that goes
  // on) is written a moment later anyway.
  var SOON_MS = 250;
  var flushing = [];  // resolved when the next sync is done
  page.onDriveChange = [];
  function changed(path) {
    if (typeof path !== 'string' || (path !== '/c' && path.lastIndexOf('/c/', 0) !== 0)) return;
    page.dirty = true;
    listStale = true;
    if (!page.soon) page.soon = setTimeout(function () { page.soon = null; sync(); }, SOON_MS);
  }
  function hookFS(FS) {
    function wrap(name, pathOf) {
      var original = FS[name];
      FS[name] = function () {
        try { changed(pathOf.apply(null, arguments)); } catch (e) { /* not a path */ }
        return original.apply(this, arguments);
      };
    }
    wrap('write', function (stream) { return stream.path; });
    wrap('open', function (path, flags) {
      return typeof flags === 'number' && (flags & (64 | 512 | 1 | 2)) ? path : null;  // create, truncate, write
    });
    // A rename on C: is the program's "save": the first asks to keep C:.
    wrap('rename', function (from, to) { changed(from); if (/^\/c\//.test(to)) page.askToKeep(); return to; });
    wrap('unlink', function (path) { return path; });
    wrap('rmdir', function (path) { return path; });
    wrap('mkdir', function (path) { return path; });
    wrap('truncate', function (path) { return path; });
    wrap('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
  }

  function settle() {
    var waiting = flushing;
    flushing = [];
    waiting.forEach(function (resolve) { resolve(); });
  }
  var listStale = false;
  function notify() { page.onDriveChange.forEach(function (fn) { fn(); }); }
  function sync() {
    if (listStale) { listStale = false; notify(); }
    if (page.memoryOnly || !page.dirty) { if (!page.syncing) settle(); return; }
    if (page.syncing) { page.again = true; return; }
    page.dirty = false;
    page.syncing = true;
    Module.FS.syncfs(false, function (err) {
      page.syncing = false;
      if (err) {
        page.dirty = true;
        var full = err.name === 'QuotaExceededError' || /quota/i.test(String(err));
        page.say(full ? 'The browser\'s storage is full: changes to C: are kept only while this page is open.'
                      : 'Drive C: could not be saved in the browser\'s storage; changes are kept only while this page is open.');
        page.memoryOnly = true;
        page.keptState = 'memory';
        settle();
        return;
      }
      if (page.again) { page.again = false; sync(); return; }
      settle();
    });
  }
  page.idle = sync;
  // Writes what changed now; resolves when it is written (or cannot be).
  page.flush = function () {
    return new Promise(function (resolve) {
      flushing.push(resolve);
      if (!page.syncing) sync();
    });
  };

  // ---------------------------------------------------------- kept for good
  // A browser may clear a site's storage when space runs short, unless the
  // site's storage is persistent. The page asks once, when the user first
  // keeps something on C: (a save, an upload), and the file list says what
  // the browser answered.
  page.keptState = 'unknown';  // 'persistent', 'best-effort', 'memory', 'insecure'
  var asked = false;
  page.askToKeep = function () {
    if (asked || page.memoryOnly) return;
    asked = true;
    if (!navigator.storage || !navigator.storage.persist) { page.checkKept(); return; }
    navigator.storage.persist().then(page.checkKept, page.checkKept);
  };
  page.checkKept = function () {
    var done = function (state) {
      page.keptState = state;
      notify();
      return state;
    };
    if (page.memoryOnly) return Promise.resolve(done('memory'));
    if (!window.isSecureContext) return Promise.resolve(done('insecure'));
    if (!navigator.storage || !navigator.storage.persisted) return Promise.resolve(done('best-effort'));
    return navigator.storage.persisted().then(function (yes) { return done(yes ? 'persistent' : 'best-effort'); },
                                              function () { return done('best-effort'); });
  };

  // ---------------------------------------------------------- mounting
  // C: in IndexedDB is one page's at a time: a second page writing its own
  // copy would remove what the first one saved. The page that holds the lock
  // keeps C:; another one runs with C: in memory and says so.
  var DRIVE_LOCK = 'frakt-drive-c';
  var LOCK_WAIT_MS = 1000;
  function memoryOnly(line) {
    page.memoryOnly = true;
    page.keptState = 'memory';
    page.say(line);
  }
  function mountC() {
    var FS = Module.FS;
    FS.mkdir('/c');
    hookFS(FS);
    var idb = null;
    try { idb = window.indexedDB; } catch (e) { idb = null; }
    if (!idb) {
      memoryOnly('This browser gives the page no IndexedDB: drive C: lives in memory only and is gone when the page is left.');
      return;
    }
    Module.addRunDependency('frakt-drive-c');
    var started = false;
    function start() {
      if (started) return;
      started = true;
      Module.removeRunDependency('frakt-drive-c');
      page.checkKept();
    }
    function load() {
      FS.mount(Module.IDBFS, {}, '/c');
      try {
        FS.syncfs(true, function (err) {
          if (err) memoryOnly('Drive C: could not be read from the browser\'s storage: it lives in memory only for now.');
          start();
        });
      } catch (e) {
        memoryOnly('Drive C: could not be read from the browser\'s storage: it lives in memory only for now.');
        start();
      }
    }
    if (!navigator.locks || !navigator.locks.request || typeof AbortController === 'undefined') { load(); return; }
    // A page being reloaded may still hold the lock for a moment.
    var waiting = new AbortController();
    var giveUp = setTimeout(function () { waiting.abort(); }, LOCK_WAIT_MS);
    navigator.locks.request(DRIVE_LOCK, {signal: waiting.signal}, function () {
      clearTimeout(giveUp);
      load();
      return new Promise(function () {});  // held while the page lives
    }).catch(function () {
      if (started) return;
      memoryOnly(page.name + ' is open in another tab, which keeps drive C:; here C: lives in memory only.');
      start();
    });
  }
  page.preRun.unshift(mountC);

  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') { sync(); page.release(); }
  });
  window.addEventListener('pagehide', sync);
})();
