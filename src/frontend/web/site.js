// Makes the page's folder from what the build produced (run by cmake/web.cmake):
//
//   node site.js icons FRAKT FRAKT_PNG OUT SIDE...
//     draws the Mandelbrot set with a native frakt, headless, in a scratch
//     folder and cuts the picture square with frakt-png into OUT/frakt-SIDE.png:
//     the same picture as frakt's icons, at the sizes a web app wants.
//   node site.js stamp SRC OUT VERSION
//     frakt's page: copies the page's scripts from SRC and writes index.html,
//     the web app manifest and the service worker, in which every other file
//     is named with its content's hash (frakt.wasm?v=...): a new build's page
//     asks for new addresses, so no cache can hand it an old file, and the
//     service worker keeps exactly the files of its own build (it checks each
//     file's SHA-256 before keeping it).
//   node site.js program SRC OUT NAME TARGET [VERSION]
//     the page of another program of the library, built as OUT/TARGET.js and
//     OUT/TARGET.wasm: copies the scripts it needs and writes OUT/index.html
//     from program.html, titled NAME (and VERSION beside it, if given), with
//     the files named by their hashes as on frakt's page; no manifest, icons
//     or service worker, which are frakt's.
//
// A page's HTML puts in the shared parts with @INCLUDE:file@ (page.css, the
// screen's stage.html) and the program's name with @NAME@.
'use strict';
const {execFileSync} = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');

// The pages' own scripts, copied as they are: frakt's, and those of another
// program's page.
const SCRIPTS = ['page.js', 'extras.js', 'drive.js', 'files.js', 'touch.js'];
const PROGRAM_SCRIPTS = ['page.js', 'drive.js', 'touch.js'];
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

// Copies the scripts from src to out; the addresses of the assets in out,
// named by their hashes, and what the service worker would keep of them
// (address -> SHA-256).
function addresses(src, out, scripts, assets) {
  for (const name of scripts) write(path.join(out, name), fs.readFileSync(path.join(src, name), 'utf8'));
  const url = {};
  const digest = {};
  for (const name of assets) {
    const bytes = fs.readFileSync(path.join(out, name));
    url[name] = `${name}?v=${sha256(bytes, 'hex').slice(0, 16)}`;
    digest[url[name]] = sha256(bytes, 'base64');
  }
  return {url, digest};
}

const fileNames = (out, target) => ({JS: `${target}.js`, WASM: `${target}.wasm`, wasmPath: path.join(out, `${target}.wasm`)});
const escapeHtml = (text) => text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

// A page from its HTML in src: the shared parts put in, the program's files
// (@JS@, @WASM@) and their addresses (@URL:file@), then in one pass, so that
// nothing put in is read again, the values: @NAME@ (HTML-escaped),
// @WASM_BYTES@ and the caller's.
function page(src, html, {name, files, url, values}) {
  const all = {NAME: escapeHtml(name), WASM_BYTES: String(fs.statSync(files.wasmPath).size), ...values};
  return fs.readFileSync(path.join(src, html), 'utf8')
    .replace(/@INCLUDE:([\w.-]+)@/g, (m, file) => fs.readFileSync(path.join(src, file), 'utf8').trimEnd())
    .replace(/@(JS|WASM)@/g, (m, key) => files[key])
    .replace(/@URL:([\w.-]+)@/g, (m, file) => {
      if (!url[file]) throw new Error(`${html} names ${file}, which the page does not have`);
      return url[file];
    })
    .replace(/@([A-Z_]+)@/g, (m, key) => {
      if (!(key in all)) throw new Error(`${html} has @${key}@, which site.js does not fill in`);
      return all[key];
    });
}

function stamp(src, out, version) {
  const assets = ['frakt.js', 'frakt.wasm', ...SCRIPTS, ...ICON_SIDES.map((s) => `frakt-${s}.png`)];
  const {url, digest} = addresses(src, out, SCRIPTS, assets);
  const add = (address, bytes) => { digest[address] = sha256(bytes, 'base64'); };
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

  const html = page(src, 'index.html', {name: 'frakt', files: fileNames(out, 'frakt'), url, values: {VERSION: version}});
  write(path.join(out, 'index.html'), html);
  add('./', Buffer.from(html));

  const build = sha256(JSON.stringify(digest), 'hex').slice(0, 16);
  const worker = fs.readFileSync(path.join(src, 'sw.js'), 'utf8')
    .replace('@BUILD_ID@', build)
    .replace('@BUILD_FILES@', JSON.stringify(digest, null, 2));
  write(path.join(out, 'sw.js'), worker);
}

function program(src, out, name, target, version) {
  if (!name) throw new Error('the program has no name');
  const files = fileNames(out, target);
  const {url} = addresses(src, out, PROGRAM_SCRIPTS, [files.JS, files.WASM, ...PROGRAM_SCRIPTS]);
  // The name as a script's string: no quote or </script> can end it early.
  const nameJs = JSON.stringify(name).replace(/</g, '\\u003c');
  const html = page(src, 'program.html', {name, files, url, values: {VERSION: escapeHtml(version || ''), NAME_JS: nameJs}});
  write(path.join(out, 'index.html'), html);
}

const [command, ...args] = process.argv.slice(2);
try {
  if (command === 'icons' && args.length >= 4) icons(args[0], args[1], args[2], args.slice(3).map(Number));
  else if (command === 'stamp' && args.length === 3) stamp(args[0], args[1], args[2]);
  else if (command === 'program' && (args.length === 4 || args.length === 5)) program(...args);
  else {
    console.error('usage: site.js icons FRAKT FRAKT_PNG OUT SIDE... | site.js stamp SRC OUT VERSION |\n' +
                  '       site.js program SRC OUT NAME TARGET [VERSION]');
    process.exit(2);
  }
} catch (e) {
  console.error(`site.js: ${e.message}`);
  process.exit(1);
}
