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

  // A decoded picture for the page (frakt_web_picture): a copy of its pixels.
  frakt_web_picture_out: function(rgba, width, height) {
    var page = Module['frakt'];
    if (!page) return;
    page.picture = new ImageData(new Uint8ClampedArray(HEAPU8.slice(rgba, rgba + width * height * 4)), width, height);
  },
});
