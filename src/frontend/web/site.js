// Makes the page's folder from what the build produced (run by cmake/web.cmake):
//
//   node site.js icons FRAKT FRAKT_PNG OUT SIDE...
//     draws the Mandelbrot set with a native frakt, headless, in a scratch
//     folder and cuts the picture square with frakt-png into OUT/frakt-SIDE.png:
//     the same picture as frakt's icons, at the sizes a web app wants.
//   node site.js stamp SRC OUT VERSION
//     copies the page's scripts from SRC and writes index.html, the web app
//     manifest and the service worker, in which every other file is named
//     with its content's hash (frakt.wasm?v=...): a new build's page asks for
//     new addresses, so no cache can hand it an old file, and the service
//     worker keeps exactly the files of its own build (it checks each file's
//     SHA-256 before keeping it).
'use strict';
const {execFileSync} = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');

// The page's own scripts, copied as they are.
const SCRIPTS = ['page.js', 'drive.js', 'files.js', 'touch.js'];
const ICON_SIDES = [48, 192, 512];

function sha256(bytes, encoding) { return crypto.createHash('sha256').update(bytes).digest(encoding); }

function icons(frakt, fraktPng, out, sides) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'frakt-icons-'));
  try {
    // Only what the drawing needs: no drives, printers or display of the builder.
    execFileSync(frakt, [], {
      cwd: work, stdio: ['ignore', 'ignore', 'inherit'],
      env: {PATH: '/usr/bin:/bin', FRAKT_FRONTEND: 'headless', FRAKT_SCRIPT: 'Alt+B z x Alt+D e'},
    });
    fs.mkdirSync(out, {recursive: true});
    for (const side of sides) {
      const icon = path.join(out, `frakt-${side}.png`);
      fs.rmSync(icon, {force: true});
      execFileSync(fraktPng, ['--square', String(side), path.join(work, 'fraktmp.dat'), icon], {stdio: 'inherit'});
    }
  } finally {
    fs.rmSync(work, {recursive: true, force: true});
  }
}

function write(file, text) { fs.writeFileSync(file, text); }

function stamp(src, out, version) {
  for (const name of SCRIPTS) write(path.join(out, name), fs.readFileSync(path.join(src, name), 'utf8'));
  const assets = ['frakt.js', 'frakt.wasm', ...SCRIPTS, ...ICON_SIDES.map((s) => `frakt-${s}.png`)];
  const url = {};
  const digest = {};  // what the service worker keeps: address -> SHA-256
  const add = (address, bytes) => { digest[address] = sha256(bytes, 'base64'); };
  for (const name of assets) {
    const bytes = fs.readFileSync(path.join(out, name));
    url[name] = `${name}?v=${sha256(bytes, 'hex').slice(0, 16)}`;
    add(url[name], bytes);
  }
  // The licences keep their plain names (they are linked to); the service
  // worker fetches them afresh whenever it can.
  for (const name of ['LICENSE.txt', 'GPL-2.txt']) add(name, fs.readFileSync(path.join(out, name)));

  const manifest = JSON.stringify({
    name: 'frakt',
    short_name: 'frakt',
    description: 'The Mandelbrot set on an emulated MS-DOS PC',
    start_url: './',
    scope: './',
    display: 'standalone',
    background_color: '#000000',
    theme_color: '#202020',
    icons: ICON_SIDES.map((s) => ({src: url[`frakt-${s}.png`], sizes: `${s}x${s}`, type: 'image/png', purpose: 'any'})),
  }, null, 2) + '\n';
  write(path.join(out, 'manifest.webmanifest'), manifest);
  url['manifest.webmanifest'] = `manifest.webmanifest?v=${sha256(manifest, 'hex').slice(0, 16)}`;
  add(url['manifest.webmanifest'], Buffer.from(manifest));

  const wasmBytes = fs.statSync(path.join(out, 'frakt.wasm')).size;
  const page = fs.readFileSync(path.join(src, 'index.html'), 'utf8')
    .replace(/@VERSION@/g, version)
    .replace(/@WASM_BYTES@/g, String(wasmBytes))
    .replace(/@URL:([\w.-]+)@/g, (m, name) => {
      if (!url[name]) throw new Error(`index.html names ${name}, which the page does not have`);
      return url[name];
    });
  write(path.join(out, 'index.html'), page);
  add('./', Buffer.from(page));

  const build = sha256(JSON.stringify(digest), 'hex').slice(0, 16);
  const worker = fs.readFileSync(path.join(src, 'sw.js'), 'utf8')
    .replace('@BUILD_ID@', build)
    .replace('@BUILD_FILES@', JSON.stringify(digest, null, 2));
  write(path.join(out, 'sw.js'), worker);
}

const [command, ...args] = process.argv.slice(2);
try {
  if (command === 'icons' && args.length >= 4) icons(args[0], args[1], args[2], args.slice(3).map(Number));
  else if (command === 'stamp' && args.length === 3) stamp(args[0], args[1], args[2]);
  else {
    console.error('usage: site.js icons FRAKT FRAKT_PNG OUT SIDE... | site.js stamp SRC OUT VERSION');
    process.exit(2);
  }
} catch (e) {
  console.error(`site.js: ${e.message}`);
  process.exit(1);
}
