// The JavaScript half of the page's front end (web_frontend.cpp), linked in
// with emscripten's --js-library. The page (index.html) sets Module.frakt:
// the canvas, and hooks called when the PC waits.
mergeInto(LibraryManager.library, {
  // Sleeps (Asyncify) until input arrives or timeout_ms pass (-1: until
  // input); 0 only lets the browser run what is waiting. A wait for input
  // first syncs drive C: when it changed.
  frakt_web_wait__deps: ['$Asyncify'],
  frakt_web_wait: function(timeout_ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      var page = Module['frakt'];
      if (page && page.idle && timeout_ms !== 0) page.idle();
      var done = false;
      var timer = null;
      function wake() {
        if (done) return;
        done = true;
        if (timer !== null) clearTimeout(timer);
        if (page) page.wake = null;
        wakeUp();
      }
      if (timeout_ms === 0) {
        // A message comes back at once, without the clamping of timers.
        var channel = new MessageChannel();
        channel.port1.onmessage = wake;
        channel.port2.postMessage(0);
        return;
      }
      if (page) page.wake = wake;
      if (timeout_ms > 0) timer = setTimeout(wake, timeout_ms);
    });
  },

  frakt_web_show: function(rgba, width, height, x, y, w, h) {
    var page = Module['frakt'];
    if (!page || !page.canvas) return;
    var canvas = page.canvas;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      page.context = null;
    }
    if (!page.context) page.context = canvas.getContext('2d', {alpha: false});
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    page.context.putImageData(new ImageData(pixels, width, height), 0, 0, x, y, w, h);
    if (page.shown) page.shown();
  },

  frakt_web_blink_after: function(ms) {
    var page = Module['frakt'];
    if (!page) return;
    if (page.blinkTimer) clearTimeout(page.blinkTimer);
    page.blinkTimer = null;
    if (ms >= 0) page.blinkTimer = setTimeout(function() {
      page.blinkTimer = null;
      Module['_frakt_web_blink']();
    }, ms);
  },

  // The browser's file system keeps file times to the millisecond but its
  // stat reports whole seconds, which hides a change made in the same
  // second as the DOS's last look at a folder (an upload right after a
  // listing would not be listed). From now on stat reports the
  // milliseconds too, as a kernel with coarse file times would.
  frakt_web_fine_file_times__deps: ['$SYSCALLS'],
  frakt_web_fine_file_times: function() {
    var doStat = SYSCALLS.doStat;
    SYSCALLS.doStat = function(func, path, buf) {
      var result = doStat(func, path, buf);
      if (result !== 0) return result;
      var stat = func(path);
      var ns = function(date) { var ms = date.getTime() % 1000; return (ms < 0 ? ms + 1000 : ms) * 1000000; };
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_atim.tv_nsec, 'ns(stat.atime)', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_mtim.tv_nsec, 'ns(stat.mtime)', 'i32') }}};
      {{{ makeSetValue('buf', C_STRUCTS.stat.st_ctim.tv_nsec, 'ns(stat.ctime)', 'i32') }}};
      return result;
    };
  },

  // Something the PC tells the person (FrontEnd::Notice): the page says it.
  frakt_web_notice: function(what) {
    var page = Module['frakt'];
    if (page && page.notice) page.notice(what);
  },
});
