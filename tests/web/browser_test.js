// The web page in a real browser: headless Chromium driven over its DevTools
// protocol loads the page from a local server and is used as a person would,
// with a keyboard and mouse and on a phone-sized touch screen. The page's
// unscaled frames are compared pixel for pixel with the window renderer's
// frames of the same screens (written by the native test WebReference.* into
// FRAMES_DIR); PNG downloads with frakt-png's files. Each PROGRAM_SITE_DIR is
// a page of another program of the library, the hello example's.
//
//   node tests/web/browser_test.js SITE_DIR FRAMES_DIR FRAKT_PNG PAGE_SRC_DIR PROGRAM_SITE_DIR...
//
// The parts run in this order on one browser, and later ones use what
// earlier ones left on drive C: (the pictures saved and uploaded):
//   keyboard.js  the first visit and its figures, the menus, drawing, saving,
//                loading, the shell, uploads and downloads, the mouse, the
//                end, and C: in a second tab, without IndexedDB, storage full
//   files.js     the file list: the DOS names, downloads, PNGs, deleting
//   focus.js     the keyboard's focus after each page control
//   phone.js     the phone walk under mobile emulation with touch events
//   layout.js    no scroll bar at any window size, the screen as large as fits
//   language.js  the language switch
//   start.js     the loading line and the pages that cannot start
//   offline.js   an offline start, a new build never served stale
//   insecure.js  plain http from another machine
//   program.js   the hello example on the page any program of the library gets,
//                built in this tree and as a project of its own
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {Browser} = require('./cdp');
const {serve} = require('./serve');
const lib = require('./lib');

const [siteDir, framesDir, fraktPng, srcDir, ...programDirs] = process.argv.slice(2);
if (!siteDir || !framesDir || !fraktPng || !srcDir || !programDirs.length) {
  console.error('usage: browser_test.js SITE_DIR FRAMES_DIR FRAKT_PNG PAGE_SRC_DIR PROGRAM_SITE_DIR...');
  process.exit(2);
}
lib.useFrames(framesDir);

// FRAKT_WEB_PARTS=keyboard,phone runs only those (each needs the ones before
// it that left something on C:).
const PARTS = (process.env.FRAKT_WEB_PARTS || 'keyboard,files,focus,phone,layout,language,start,offline,insecure,program')
  .split(',');

async function main() {
  const server = await serve(siteDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  // A malformed address gets an answer, and the server serves on.
  const bad = await fetch(`${url}%E0%A4%A`).then((r) => r.status, (e) => String(e));
  const good = await fetch(`${url}index.html`).then((r) => r.status, (e) => String(e));
  lib.check(bad === 400 && good === 200, `the server answers a malformed address with 400 and serves on (${bad}, ${good})`);
  server.fetched.length = 0;
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'frakt-web-'));
  const browser = new Browser();
  const ctx = {browser, server, url, siteDir, srcDir, fraktPng, tmp, programDirs};
  try {
    for (const part of PARTS) {
      console.log(`---- ${part}`);
      try {
        await require(`./${part}`).run(ctx);
      } catch (e) {
        lib.check(false, `${part}: ${e.stack || e}`);
      }
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(tmp, {recursive: true, force: true});
  }
  const failures = lib.failed();
  console.log(failures ? `browser test: ${failures} failed` : 'browser test: all passed');
  process.exit(failures ? 1 : 0);
}

main();
