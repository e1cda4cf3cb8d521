// The page around a program's screen, frakt's or another program's of the
// library: loading the program (with a line saying how far it is, and one
// clear sentence when it cannot start), the keys and the mouse on the canvas,
// the keyboard's focus and full screen. drive.js keeps drive C:, touch.js
// gives touch screens the PC's keys, web_library.js is the front end's half;
// frakt's own page adds its panels and language switch (extras.js, files.js).
(function () {
  'use strict';
  // The program: its name for the page's lines, its files, and what frakt's
  // page says beyond that (where the page is built and served).
  var build = window.fraktBuild;
  var name = build.name;
  var fileOf = function (address) { return address.split('?')[0]; };
  var canvas = document.getElementById('screen');
  var statusLine = document.getElementById('status');
  var stage = document.getElementById('stage');

  // What the other scripts, the front end (web_library.js) and the tests reach.
  var page = {
    canvas: canvas,
    context: null,
    wake: null,          // set while the program sleeps: ends the sleep
    running: false,
    started: false,      // main has run
    memoryOnly: false,   // C: could not be kept in IndexedDB
    dirty: false,        // C: changed since the last sync
    syncing: false,
    firstFrameMs: -1,    // since the page started loading
    keyAt: -1,           // when the last key went down
    keyShownMs: -1,      // how long after it the next frame came
    name: name,
    preRun: [],          // run before the program's main (drive C: is mounted)
    onStart: [],         // run when the program's runtime is ready, before main
    onFirstFrame: [],
    typing: null         // the field the phone's keyboard types into, while it has the keyboard
  };
  window.frakt = page;

  // ---------------------------------------------------------- lines
  var loadingLine = false;
  page.say = function (line, error) {
    loadingLine = false;
    statusLine.textContent = line;
    statusLine.classList.toggle('error', !!error);
  };
  function loading(line) {
    if (statusLine.textContent && !loadingLine) return;  // a line of its own stays
    page.say(line);
    loadingLine = true;
  }
  // One sentence instead of the program: nothing more happens on the page.
  var failed = false;
  function cannotStart(line) {
    if (failed) return;
    failed = true;
    page.running = false;
    page.say(line, true);
  }
  page.ended = function (line) {
    page.running = false;
    page.say(line);
    if (page.renderFiles) page.renderFiles();
  };
  // What the PC tells the person: 0, that a command shell cannot start here.
  page.noShellLine = 'The browser has no command shell: it starts no program here, and ' + name + ' goes on.';
  page.notice = function (what) {
    if (what === 0) page.say(page.noShellLine);
  };

  // Calls into the program go straight to its exports: emscripten's ccall
  // would take a call made while the program sleeps for one that sleeps
  // itself, and answer with a promise of the program's wake-up.
  page.call = function (name) {
    return Module['_' + name].apply(null, Array.prototype.slice.call(arguments, 1));
  };
  var call = page.call;
  // Calls fn with the strings as zero-terminated UTF-8 copies in the program's memory.
  page.withStrings = function (strings, fn) {
    var pointers = strings.map(function (s) {
      var bytes = new TextEncoder().encode(s);
      var p = Module._malloc(bytes.length + 1);
      Module.HEAPU8.set(bytes, p);
      Module.HEAPU8[p + bytes.length] = 0;
      return p;
    });
    try { return fn.apply(null, pointers); } finally { pointers.forEach(function (p) { Module._free(p); }); }
  };
  var withStrings = page.withStrings;
  page.wakeProgram = function () {
    Promise.resolve().then(function () { if (page.wake) page.wake(); });
  };

  page.shown = function () {
    var now = performance.now();
    page.lastFrameMs = now;
    if (page.keyAt >= 0 && page.keyShownMs < 0) page.keyShownMs = now - page.keyAt;
    if (page.firstFrameMs >= 0) return;
    page.firstFrameMs = now;
    if (loadingLine) page.say('');
    page.onFirstFrame.forEach(function (fn) { fn(); });
  };

  // ---------------------------------------------------------- keys and mouse
  function locks(e) {
    return (e.getModifierState('ScrollLock') ? 0x10 : 0) | (e.getModifierState('NumLock') ? 0x20 : 0) |
           (e.getModifierState('CapsLock') ? 0x40 : 0);
  }
  // A key down (1) or up (0) by its position and value, as a KeyboardEvent
  // names them; true when the page keeps it from the browser.
  page.key = function (down, code, key, altgr, meta, lockBits) {
    if (!page.running) return false;
    if (down) { page.keyAt = performance.now(); page.keyShownMs = -1; }
    var keep = withStrings([code || '', key || ''], function (c, k) {
      return call('frakt_web_key', down, c, k, altgr ? 1 : 0, meta ? 1 : 0, lockBits || 0);
    });
    page.wakeProgram();
    return !!keep;
  };
  page.keyEvent = function (e, down) {
    if (page.key(down, e.code, e.key, e.getModifierState('AltGraph'), e.metaKey, locks(e))) e.preventDefault();
  };
  page.text = function (text) {
    if (!page.running || !text) return;
    page.keyAt = performance.now();
    page.keyShownMs = -1;
    withStrings([text], function (t) { call('frakt_web_text', t); });
    page.wakeProgram();
  };
  canvas.addEventListener('keydown', function (e) { page.keyEvent(e, 1); });
  canvas.addEventListener('keyup', function (e) { page.keyEvent(e, 0); });
  page.release = function () {
    if (!page.running) return;
    call('frakt_web_blur');
    page.wakeProgram();
  };
  canvas.addEventListener('blur', page.release);

  function mouse(e) {
    if (!page.running) return;
    var r = canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return;
    var fx = Math.floor((e.clientX - r.left) * canvas.width / r.width);
    var fy = Math.floor((e.clientY - r.top) * canvas.height / r.height);
    fx = Math.max(0, Math.min(canvas.width - 1, fx));
    fy = Math.max(0, Math.min(canvas.height - 1, fy));
    var b = e.buttons;
    call('frakt_web_mouse', fx, fy, (b & 1 ? 1 : 0) | (b & 2 ? 2 : 0) | (b & 4 ? 4 : 0));
    page.wakeProgram();
  }
  canvas.addEventListener('mousemove', mouse);
  canvas.addEventListener('mousedown', function (e) { page.backToScreen(true); mouse(e); e.preventDefault(); });
  canvas.addEventListener('mouseup', mouse);
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // ---------------------------------------------------------- the keyboard's focus
  // Keys reach the program while the canvas (or the field the phone's keyboard
  // types into) has the focus. Every page control gives it back when it is
  // done; when it is elsewhere all the same, a line over the screen says so.
  var noKeys = document.getElementById('nokeys');
  page.keysReachFrakt = function () {
    var a = document.activeElement;
    return document.hasFocus() && (a === canvas || (page.typing !== null && a === page.typing));
  };
  function showKeys() { noKeys.hidden = !page.running || page.keysReachFrakt(); }
  page.showKeys = function () { Promise.resolve().then(showKeys); };
  ['focusin', 'focusout'].forEach(function (t) { document.addEventListener(t, page.showKeys); });
  window.addEventListener('blur', page.showKeys);
  window.addEventListener('focus', function () {
    // Back from another window, or from the file picker: to the screen,
    // unless a control of the page's has the focus for a reason.
    var a = document.activeElement;
    if (!a || a === document.body || a.id === 'upload') page.backToScreen();
    page.showKeys();
  });
  // Only a press puts the keyboard on a page control (Tab is the PC's key);
  // where the browser puts it there by itself (a tab moved into an app's
  // window, the file picker closing), it goes back to the screen. The focus
  // follows a press at once, or when the finger lifts; a press whose end the
  // page never sees (full screen changing under it) counts for a while only.
  var AFTER_PRESS_MS = 300, PRESS_MS = 2000;
  var pressedAt = -Infinity, releasedAt = -Infinity, pressedOn = null;
  document.addEventListener('pointerdown', function (e) { pressedAt = performance.now(); pressedOn = e.target; }, true);
  ['pointerup', 'pointercancel', 'click'].forEach(function (t) {
    document.addEventListener(t, function () { releasedAt = performance.now(); }, true);
  });
  function pressed(target) {
    var now = performance.now();
    return pressedOn !== null && target.contains(pressedOn) &&
           ((pressedAt > releasedAt && now - pressedAt < PRESS_MS) || now - releasedAt < AFTER_PRESS_MS);
  }
  document.addEventListener('focusin', function (e) {
    if (!page.running || e.target === canvas || (page.typing !== null && e.target === page.typing)) return;
    if (!pressed(e.target)) page.backToScreen();
  });
  page.backToScreen = function (always) {
    if (page.typing !== null && document.activeElement === page.typing && !always) return;
    canvas.focus({preventScroll: true});
    page.showKeys();
  };
  // A click on a page control, or on the page around them, ends with the
  // keyboard on the screen again; the language list and the file picker
  // give it back themselves when they are done.
  document.addEventListener('click', function (e) {
    var t = e.target;
    if (t.closest('select, #keybar, label[for="upload"], #upload, a')) return;
    page.backToScreen();
  });

  // ---------------------------------------------------------- full screen
  // In full screen Esc would leave it instead of reaching the program: where
  // the browser can lock keys, Esc and the F-keys menus use go to the page,
  // and holding Esc leaves full screen; elsewhere a line says how to leave.
  var fsButton = document.getElementById('fullscreen');
  var fsExit = document.getElementById('fsexit');
  var fsHint = document.getElementById('fshint');
  var LOCKED_KEYS = ['Escape', 'F1', 'F10'];
  var HINT_MS = 5000;
  var hintTimer = null;
  function hint(line) {
    fsHint.textContent = line;
    fsHint.hidden = !line;
    if (hintTimer) clearTimeout(hintTimer);
    hintTimer = line ? setTimeout(function () { hintTimer = null; fsHint.hidden = true; }, HINT_MS) : null;
  }
  function fullscreenElement() { return document.fullscreenElement || document.webkitFullscreenElement || null; }
  page.keysLocked = false;
  document.addEventListener('fullscreenchange', onFullscreen);
  document.addEventListener('webkitfullscreenchange', onFullscreen);
  function onFullscreen() {
    if (!fullscreenElement()) {
      page.keysLocked = false;
      if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
      fsButton.textContent = 'Full screen';
      fsExit.hidden = true;
      hint('');
      page.backToScreen();
      return;
    }
    fsButton.textContent = 'Leave full screen';
    fsExit.hidden = false;
    var unlocked = function () {
      page.keysLocked = false;
      hint('Full screen: Esc leaves it in this browser and does not reach ' + name + ' (F10 and the mouse do); ' +
           '\u2715 in the corner leaves it too.');
    };
    if (navigator.keyboard && navigator.keyboard.lock) {
      navigator.keyboard.lock(LOCKED_KEYS).then(function () {
        page.keysLocked = true;
        hint('Full screen: Esc goes to ' + name + '. Hold Esc, or click \u2715 in the corner, to leave full screen.');
      }, unlocked);
    } else {
      unlocked();
    }
    page.backToScreen();
  }
  function leaveFullscreen() { (document.exitFullscreen || document.webkitExitFullscreen).call(document); }
  fsExit.addEventListener('click', leaveFullscreen);
  fsButton.addEventListener('click', function () {
    if (fullscreenElement()) { leaveFullscreen(); return; }
    var request = stage.requestFullscreen || stage.webkitRequestFullscreen;
    if (!request) {
      page.say('This browser cannot show the page in full screen. On a phone, add the page to the home ' +
               'screen: it then opens without the browser\'s bars.');
      return;
    }
    var done = request.call(stage, {navigationUI: 'hide'});
    if (done && done.catch) done.catch(function () { page.say('The browser refused full screen.'); });
  });

  // ---------------------------------------------------------- starting
  function kilobytes(n) { return Math.round(n / 1024) + ' kB'; }
  function startError(line) { var e = new Error(line); e.line = line; return e; }
  var wasmFile = fileOf(build.wasm), jsFile = fileOf(build.js);
  var cannot = name + ' cannot start: ';
  // The page fetches the program itself, so that it can say how far it is
  // and what went wrong; compiling goes on while the bytes arrive.
  function fetchWasm() {
    return fetch(build.wasm).then(function (response) {
      if (response.status === 404) {
        throw startError(cannot + wasmFile + ' is missing on the server (404), so the page\'s folder is ' +
                         'incomplete; build it again' + (build.builder ? ' with ' + build.builder : '') + '.');
      }
      if (!response.ok) throw startError(cannot + 'the server answered ' + response.status + ' for ' + wasmFile + '.');
      var total = build.wasmBytes, got = 0;
      var body = response.body;
      if (body && typeof TransformStream !== 'undefined') {
        body = body.pipeThrough(new TransformStream({transform: function (chunk, control) {
          got += chunk.byteLength;
          loading('Loading ' + name + ': ' + kilobytes(got) + ' of ' + kilobytes(total));
          control.enqueue(chunk);
        }}));
      }
      // The type is the page's own, so that any static server will do.
      return new Response(body, {headers: {'Content-Type': 'application/wasm'}});
    }, function () {
      throw startError(cannot + wasmFile + ' could not be fetched (the server did not answer).');
    });
  }
  function instantiate(imports, done) {
    page.wasm.then(function (response) {
      if (WebAssembly.instantiateStreaming) return WebAssembly.instantiateStreaming(response, imports);
      return response.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
    }).then(function (result) {
      loading('Starting ' + name + ': reading drive C:\u2026');
      done(result.instance, result.module);
    }, function (e) {
      console.error(name + ':', e);
      cannotStart(e.line || cannot + wasmFile + ' is damaged or not a program this browser can run.');
    });
    return {};
  }

  // The checks and the program's download come first; the program starts
  // once the page's other scripts have run.
  if (location.protocol === 'file:') {
    cannotStart(name + ' cannot start from a file: its page must come from a web server' +
                (build.server ? ', such as ' + build.server : ' (any static one will do)') + '.');
  } else if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    cannotStart(cannot + 'this browser has no WebAssembly, or it is turned off.');
  } else {
    loading('Loading ' + name + '\u2026');
    page.wasm = fetchWasm();
    page.wasm.catch(function () { /* said when the program asks for it */ });
  }
  page.start = function () {
    if (failed) return;
    window.Module = {
      frakt: page,
      canvas: canvas,
      instantiateWasm: instantiate,
      preRun: page.preRun,
      onRuntimeInitialized: function () {
        page.onStart.forEach(function (fn) { fn(); });
        page.started = true;
        page.running = true;
        page.backToScreen();
      },
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      onAbort: function (what) {
        console.error(name + ':', what);
        if (page.started) page.ended(name + ' stopped on an internal error; reload the page to start it again.');
        else cannotStart(cannot + 'an internal error (the browser\'s console has the details).');
      }
    };
    var script = document.createElement('script');
    script.src = build.js;
    script.onerror = function () {
      cannotStart(cannot + jsFile + ' is missing on the server or could not be loaded.');
    };
    document.body.appendChild(script);
  };
  document.addEventListener('DOMContentLoaded', page.start);
})();
