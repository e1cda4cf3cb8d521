// What frakt's own page has beyond the page of any program of the library
// (page.js): the panels (the file list of files.js, the help), the language
// switch, the notes for a page that is not in a secure context, the service
// worker that lets frakt start offline, and frakt's version from the program.
(function () {
  'use strict';
  var page = window.frakt;
  var statusLine = document.getElementById('status');

  page.noShellLine = 'The browser has no command shell: "DOS-Kommandoebene" starts nothing here, and frakt goes on.';
  page.onStart.push(function () {
    document.getElementById('version').textContent = Module.UTF8ToString(page.call('frakt_web_version'));
  });

  // ---------------------------------------------------------- panels
  var panels = ['files', 'help'];
  page.onPanel = [];  // called with the panel's id when one opens
  page.panel = function (id, open) {
    panels.forEach(function (p) {
      var show = p === id && open;
      document.getElementById(p).hidden = !show;
      document.getElementById(p + '-button').setAttribute('aria-expanded', String(show));
    });
    if (open) page.onPanel.forEach(function (fn) { fn(id); });
  };
  panels.forEach(function (p) {
    document.getElementById(p + '-button').addEventListener('click', function () {
      page.panel(p, document.getElementById(p).hidden);
    });
  });
  Array.prototype.forEach.call(document.querySelectorAll('[data-close]'), function (b) {
    b.addEventListener('click', function () { page.panel(b.getAttribute('data-close'), false); });
  });

  // ---------------------------------------------------------- language
  // frakt's own language (FRAKT_LANG), German unless chosen here; the
  // browser remembers the choice, and switching starts frakt again with C:
  // as it is.
  var LANG_KEY = 'frakt-lang';
  var langSelect = document.getElementById('lang');
  try { page.lang = localStorage.getItem(LANG_KEY) === 'en' ? 'en' : 'de'; } catch (e) { page.lang = 'de'; }
  langSelect.value = page.lang;
  page.preRun.push(function () { Module.ENV.FRAKT_LANG = page.lang; });
  langSelect.addEventListener('change', function () {
    var lang = langSelect.value === 'en' ? 'en' : 'de';
    page.backToScreen();
    if (lang === page.lang) return;
    try { localStorage.setItem(LANG_KEY, lang); } catch (e) { /* kept for this start only */ }
    if (page.memoryOnly && page.driveHasFiles && page.driveHasFiles()) {
      page.say('frakt starts in ' + (lang === 'en' ? 'English' : 'German') + ' next time: C: lives only in ' +
               'this page\'s memory, and starting again now would lose it.');
      return;
    }
    page.say('Starting frakt again in ' + (lang === 'en' ? 'English' : 'German') + '\u2026');
    page.running = false;
    (page.flush ? page.flush() : Promise.resolve()).then(function () { location.reload(); });
  });
  langSelect.addEventListener('blur', page.showKeys);

  // ---------------------------------------------------------- what is missing here
  // Offline use, installing, keeping C: for good and the key lock need a
  // secure context: https, or the page on this machine (localhost).
  page.insecure = !window.isSecureContext && location.protocol === 'http:';
  page.secureNote = 'This page comes over plain http from another machine, so the browser does not let it ' +
    'work offline, be installed, keep C: for good or lock Esc in full screen: serve it over https (or open ' +
    'it on that machine as localhost) for those.';
  if (page.insecure) document.getElementById('helpnotes').textContent = page.secureNote;
  page.onFirstFrame.push(function () {
    if (page.insecure && !statusLine.textContent) page.say(page.secureNote);
    if ('serviceWorker' in navigator && window.isSecureContext) {
      navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('frakt: no service worker:', e); });
    }
  });

})();
