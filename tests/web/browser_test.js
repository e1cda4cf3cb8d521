// The web page in a real browser: headless Chromium driven over its DevTools
// protocol loads the page from a local server and is used as a person would.
// The page's unscaled frames are compared pixel for pixel with the window
// renderer's frames of the same screens (written by the native test
// WebReference.* into FRAKT_WEB_FRAMES); a picture is drawn, saved by name,
// found again after a reload and downloaded as PNG; the idle page's CPU time,
// the first frame's time and the download's size are measured.
//
//   node tests/web/browser_test.js SITE_DIR FRAMES_DIR FRAKT_PNG
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {execFileSync} = require('child_process');
const {Browser} = require('./cdp');
const {serve} = require('./serve');
const {decodePng} = require('./png');

const [siteDir, framesDir, fraktPng] = process.argv.slice(2);
if (!siteDir || !framesDir || !fraktPng) {
  console.error('usage: browser_test.js SITE_DIR FRAMES_DIR FRAKT_PNG');
  process.exit(2);
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// Times are figures to read, not pass marks: a loaded machine must not fail
// the test. The goal is printed beside each.
function measured(what) {
  console.log(`time ${what}`);
}

function readPpm(name) {
  const buf = fs.readFileSync(path.join(framesDir, `${name}.ppm`));
  const m = /^P6\n(\d+) (\d+)\n255\n/.exec(buf.toString('latin1', 0, 32));
  if (!m) throw new Error(`${name}.ppm is not a binary PPM`);
  return {width: Number(m[1]), height: Number(m[2]), rgb: buf.subarray(m[0].length)};
}

// ------------------------------------------------------------ keys
// What a keyboard sends for the names the test types: the physical key, the
// layout's key value (a German layout for the umlauts) and Windows' code.
function keyOf(name) {
  const named = {
    Enter: ['Enter', 'Enter', 13, '\r'], Esc: ['Escape', 'Escape', 27], Backspace: ['Backspace', 'Backspace', 8],
    Tab: ['Tab', 'Tab', 9], Down: ['ArrowDown', 'ArrowDown', 40], Up: ['ArrowUp', 'ArrowUp', 38],
    F1: ['F1', 'F1', 112], F10: ['F10', 'F10', 121],
    '.': ['Period', '.', 190, '.'], ' ': ['Space', ' ', 32, ' '],
    'ä': ['Quote', 'ä', 222, 'ä'], 'ö': ['Semicolon', 'ö', 192, 'ö'], 'ü': ['BracketLeft', 'ü', 186, 'ü'],
    'ß': ['Minus', 'ß', 219, 'ß'],
  };
  if (named[name]) {
    const [code, key, vk, text] = named[name];
    return {code, key, vk, text};
  }
  if (/^[a-z]$/.test(name)) return {code: `Key${name.toUpperCase()}`, key: name, vk: name.toUpperCase().charCodeAt(0), text: name};
  if (/^[0-9]$/.test(name)) return {code: `Digit${name}`, key: name, vk: name.charCodeAt(0), text: name};
  throw new Error(`no key for ${name}`);
}

async function keyEvent(page, type, k, modifiers) {
  const params = {type, code: k.code, key: k.key, windowsVirtualKeyCode: k.vk, nativeVirtualKeyCode: k.vk, modifiers};
  if (type === 'keyDown' && k.text && !(modifiers & 1)) params.text = k.text;
  else if (type === 'keyDown') params.type = 'rawKeyDown';
  await page.send('Input.dispatchKeyEvent', params);
}

const ALT = {code: 'AltLeft', key: 'Alt', vk: 18};

// "Alt+D", "Esc", "x", ... separated by spaces.
async function keys(page, names) {
  for (const name of names.split(' ')) {
    if (name.startsWith('Alt+')) {
      const k = keyOf(name.slice(4).toLowerCase());
      await keyEvent(page, 'keyDown', ALT, 1);
      await keyEvent(page, 'keyDown', k, 1);
      await keyEvent(page, 'keyUp', k, 1);
      await keyEvent(page, 'keyUp', ALT, 0);
    } else {
      const k = keyOf(name);
      await keyEvent(page, 'keyDown', k, 0);
      await keyEvent(page, 'keyUp', k, 0);
    }
  }
}

async function type(page, text) {
  for (const ch of text) await keys(page, ch);
}

// ------------------------------------------------------------ frames
function differences(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) n++;
  return n;
}

// Waits until the page shows the reference frame; reports how far it is off.
async function expectFrame(page, name, timeoutMs = 10000) {
  const want = readPpm(name);
  const end = Date.now() + timeoutMs;
  let last = '';
  for (;;) {
    const size = await page.eval('[frakt.canvas.width, frakt.canvas.height]');
    if (size[0] === want.width && size[1] === want.height) {
      const got = Buffer.from(await page.eval('frakt.frameRGB()'), 'base64');
      const diff = differences(got, want.rgb);
      if (diff === 0) {
        check(true, `frame "${name}" (${want.width} x ${want.height}) equals the window renderer's`);
        return true;
      }
      last = `${diff} of ${got.length} bytes differ`;
    } else {
      last = `the canvas is ${size[0]} x ${size[1]}, not ${want.width} x ${want.height}`;
    }
    if (Date.now() > end) {
      check(false, `frame "${name}": ${last}`);
      return false;
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Waits for the program's first frame, then freezes the blinking and gives
// the canvas the keyboard.
async function ready(page, what) {
  await page.until('window.frakt && frakt.firstFrameMs >= 0 && frakt.running', 15000, what);
  await page.eval('frakt.freezeBlink(true)');
  await page.eval('frakt.canvas.focus()');
}

async function startPage(page, url) {
  await page.navigate(url);
  await ready(page, 'the first frame');
}

// The line the page shows under its buttons.
function statusOf(page) {
  return page.eval('document.getElementById("status").textContent');
}

async function waitSynced(page) {
  await page.until('!frakt.dirty && !frakt.syncing', 10000, 'drive C: synced');
}

async function taskSeconds(page) {
  const {metrics} = await page.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

// ------------------------------------------------------------ the test
async function main() {
  const server = await serve(siteDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  // A malformed address gets an answer, and the server serves on.
  const bad = await fetch(`${url}%E0%A4%A`).then((r) => r.status, (e) => String(e));
  const good = await fetch(`${url}index.html`).then((r) => r.status, (e) => String(e));
  check(bad === 400 && good === 200, `the server answers a malformed address with 400 and serves on (${bad}, ${good})`);
  const browser = new Browser();
  try {
    const page = await browser.newPage();
    await page.send('Performance.enable');

    // Start: the first frame soon after the page begins to load.
    await startPage(page, url);
    const firstMs = await page.eval('frakt.firstFrameMs');
    measured(`first frame ${firstMs.toFixed(0)} ms after the page began to load (goal: under 500)`);
    check(/\d+\.\d+\.\d+/.test(await page.eval('document.getElementById("version").textContent')) &&
          /MIT/.test(await page.eval('document.body.textContent')), 'the page shows the version and the licence');
    check(await page.eval(`Promise.all(['LICENSE.txt', 'GPL-2.txt'].map((f) => fetch(f).then((r) => r.ok && r.text())))
                             .then(([mit, gpl]) => /MIT License/.test(mit) && /GNU GENERAL PUBLIC LICENSE/.test(gpl))`),
          "the page links the project's licence and the font's");
    await expectFrame(page, 'desktop');

    // Idle: the program waits for input and the browser's thread rests.
    await new Promise((r) => setTimeout(r, 500));
    const before = await taskSeconds(page), t0 = Date.now();
    await new Promise((r) => setTimeout(r, 10000));
    const busy = (await taskSeconds(page)) - before, spanS = (Date.now() - t0) / 1000;
    const percent = 100 * busy / spanS;
    measured(`idle main thread busy ${percent.toFixed(2)} % of ${spanS.toFixed(1)} s (goal: under 1 %)`);

    // The menu by keyboard; a key reaches the screen within a frame.
    await keys(page, 'Alt+D');
    await expectFrame(page, 'pulldown');
    await keys(page, 'Down');
    await page.until('frakt.keyShownMs >= 0', 5000, 'a frame after the key');
    const latency = await page.eval('frakt.keyShownMs');
    measured(`a key reached the screen ${latency.toFixed(1)} ms after it was pressed (goal: within one frame, 17 ms)`);
    await keys(page, 'Up Esc Alt+B t');
    await expectFrame(page, 'testpicture');

    // Drawing: the picture, then the work file as PNG equal to frakt-png's.
    await keys(page, 'Alt+B z');
    await expectFrame(page, 'drawn', 60000);
    const drawMs = await page.eval('frakt.lastFrameMs - frakt.keyAt');
    console.log(`     (the drawing took ${drawMs.toFixed(0)} ms from the key to its last frame)`);
    const work = Buffer.from(await page.eval(
      'btoa(String.fromCharCode.apply(null, Module.FS.readFile("/c/fraktmp.dat").subarray(0, 1)))'), 'base64');
    check(work[0] === 19, 'the work file fraktmp.dat is a picture of mode 19');
    check(await page.eval('frakt.workFilePath()') === '/c/fraktmp.dat', 'the page finds the work file to download');
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'frakt-web-'));
    try {
      // The page's own download buttons, into a folder of the test.
      await browser.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: tmp});
      const downloaded = async (button, name) => {
        await page.eval(`document.getElementById('${button}').click()`);
        const file = path.join(tmp, name), end = Date.now() + 10000;
        while (!fs.existsSync(file) && Date.now() < end) await new Promise((r) => setTimeout(r, 50));
        await new Promise((r) => setTimeout(r, 200));  // written whole
        return fs.readFileSync(file);
      };
      const dat = await downloaded('download-dat', 'fraktmp.dat');
      check(dat.length === 64001 && dat[0] === 19, `the work file downloads as fraktmp.dat (${dat.length} bytes)`);
      const png = await downloaded('download-png', 'fraktmp.png');
      execFileSync(fraktPng, [path.join(tmp, 'fraktmp.dat'), path.join(tmp, 'native.png')]);
      const mine = decodePng(png);
      const theirs = decodePng(fs.readFileSync(path.join(tmp, 'native.png')));
      check(mine.width === 320 && mine.height === 200 && mine.width === theirs.width &&
            mine.height === theirs.height && mine.rgb.equals(theirs.rgb),
            `the page's PNG (${mine.width} x ${mine.height}) has frakt-png's pixels`);
      const drawn = readPpm('drawn');
      // The drawn frame shows the mouse arrow too; away from it the PNG is the screen.
      let off = 0;
      for (let y = 0; y < 200; y++) for (let x = 0; x < 320; x++) {
        const i = (y * 320 + x) * 3;
        if (mine.rgb[i] !== drawn.rgb[i] && !(x >= 150 && x < 180 && y >= 90 && y < 120)) off++;
      }
      check(off === 0, 'the PNG shows the drawn picture');
    } finally {
      fs.rmSync(tmp, {recursive: true, force: true});
    }

    // Save under a name typed in the save dialog (the German letters first).
    await keys(page, 'x Alt+D s');
    await type(page, 'äöüß');
    await expectFrame(page, 'umlauts');
    // The input line's cursor blinks as a VGA's does when the blinking runs.
    await page.eval('frakt.freezeBlink(false)');
    const seen = new Set();
    for (let i = 0; i < 12; i++) {
      seen.add(await page.eval('frakt.frameRGB()'));
      await new Promise((r) => setTimeout(r, 60));
    }
    await page.eval('frakt.freezeBlink(true)');
    check(seen.size === 2, `the cursor blinks (${seen.size} different frames in 0.7 s)`);
    await expectFrame(page, 'umlauts');
    await keys(page, 'Backspace Backspace Backspace Backspace');
    await type(page, 'apfel.dat');
    await keys(page, 'Enter');
    await expectFrame(page, 'saved');
    await waitSynced(page);
    // A change made while the program does not wait is written a moment later.
    await page.eval('Module.FS.writeFile("/c/spaet.txt", "x"); true');
    check(await page.eval('frakt.dirty'), 'a change outside the program\'s waits marks C: changed');
    await waitSynced(page);

    // Reload: C: is kept; the picture loads by name.
    await page.reload();
    await ready(page, 'the first frame after reload');
    await expectFrame(page, 'desktop');
    check(await page.eval('Module.FS.analyzePath("/c/apfel.dat").exists'), 'apfel.dat is on C: after the reload');
    check(await page.eval('Module.FS.analyzePath("/c/spaet.txt").exists'), 'that change is kept too');
    await keys(page, 'Alt+D l');
    await type(page, 'apfel.dat');
    await keys(page, 'Enter');
    await expectFrame(page, 'loaded', 20000);
    await keys(page, 'x');
    await expectFrame(page, 'desktop');

    // No command processor: the box, then the start fails silently.
    await keys(page, 'Alt+D d');
    await expectFrame(page, 'shellbox');
    await keys(page, 'Enter');
    await expectFrame(page, 'aftershell');

    // Focus lost with Alt held, a hidden and frozen page, a small window.
    await keyEvent(page, 'keyDown', ALT, 1);
    await page.eval('frakt.canvas.blur()');
    await page.eval('frakt.canvas.focus()');
    await page.send('Page.setWebLifecycleState', {state: 'frozen'});
    await page.send('Page.setWebLifecycleState', {state: 'active'});
    await page.send('Emulation.setDeviceMetricsOverride', {width: 420, height: 330, deviceScaleFactor: 1, mobile: false});
    const box = await page.eval('(() => { const r = frakt.canvas.getBoundingClientRect(); return [r.width, r.height]; })()');
    check(Math.abs(box[0] / box[1] - 4 / 3) < 0.01, `the picture stays 4:3 in a small window (${box[0].toFixed(0)} x ${box[1].toFixed(0)})`);
    await page.send('Emulation.clearDeviceMetricsOverride');
    await keys(page, 'Alt+D');
    await expectFrame(page, 'pulldown');
    await keys(page, 'Esc');
    await expectFrame(page, 'aftershell');

    // Uploads: too large is refused with a line; any content loads safely.
    const refused = await page.eval('frakt.upload("riesig.dat", new Uint8Array(1 + 640 * 480 + 1))');
    const refusal = await statusOf(page);
    check(refused === false && /largest picture/.test(refusal),
          `a file larger than the largest picture is refused with a line on the page (${refused}: ${refusal})`);
    // The same through the page's file picker.
    const bigDir = fs.mkdtempSync(path.join(os.tmpdir(), 'frakt-web-'));
    try {
      const big = path.join(bigDir, 'gross.dat');
      fs.writeFileSync(big, Buffer.alloc(1 + 640 * 480 + 1));
      const {root} = await page.send('DOM.getDocument');
      const {nodeId} = await page.send('DOM.querySelector', {nodeId: root.nodeId, selector: '#upload'});
      await page.send('DOM.setFileInputFiles', {nodeId, files: [big]});
      await page.until('/gross\\.dat was not copied/.test(document.getElementById("status").textContent)', 5000,
                       'the picker\'s refusal');
      check(!(await page.eval('Module.FS.analyzePath("/c/gross.dat").exists')),
            'a file larger than the largest picture chosen in the file picker is refused with a line');
    } finally {
      fs.rmSync(bigDir, {recursive: true, force: true});
    }
    const accepted = await page.eval(`(() => { const b = new Uint8Array(5000);
      let s = 12345; for (let i = 0; i < b.length; i++) { s = (s * 1103515245 + 12345) >>> 0; b[i] = s >>> 24; }
      b[0] = 19; return frakt.upload("krumm.dat", b); })()`);
    check(accepted === true, 'a picture file is copied to C:');
    await keys(page, 'Alt+D l');
    await type(page, 'krumm.dat');
    await keys(page, 'Enter x');
    await new Promise((r) => setTimeout(r, 300));
    await keys(page, 'Esc Esc');
    await expectFrame(page, 'aftershell');
    check(await page.eval('frakt.running'), 'the program still runs after loading a bad picture');

    // The mouse: a click on the menu bar's first title, in the driver's
    // coordinates of the cell under the pointer, whatever the canvas's size.
    const [cx, cy] = await page.eval(`(() => { const r = frakt.canvas.getBoundingClientRect();
      return [r.left + (3 * 9 + 4) * r.width / 720, r.top + 8 * r.height / 400]; })()`);
    await page.send('Input.dispatchMouseEvent', {type: 'mouseMoved', x: cx, y: cy, buttons: 0});
    await page.send('Input.dispatchMouseEvent', {type: 'mousePressed', x: cx, y: cy, button: 'left', buttons: 1, clickCount: 1});
    await page.send('Input.dispatchMouseEvent', {type: 'mouseReleased', x: cx, y: cy, button: 'left', buttons: 0, clickCount: 1});
    await expectFrame(page, 'clicked');
    await keys(page, 'Esc');

    // The end: "Programm#ende " leaves the program, the page says so.
    await keys(page, 'Alt+D e');
    await page.until('!frakt.running', 5000, 'the program\'s end');
    check(/has ended/.test(await statusOf(page)),
          'the page says that frakt has ended');

    // Sizes: everything the page downloads, gzip-compressed.
    let total = 0;
    for (const f of ['index.html', 'frakt.js', 'frakt.wasm']) total += zlib.gzipSync(fs.readFileSync(path.join(siteDir, f)), {level: 9}).length;
    check(total < 1024 * 1024, `the page downloads ${(total / 1024).toFixed(0)} KiB gzip-compressed (limit 1 MiB)`);

    // A second page while the first keeps C:: a line, and C: in memory.
    const second = await browser.newPage();
    await startPage(second, url);
    check(/another tab/.test(await statusOf(second)) &&
          await second.eval('frakt.memoryOnly'), 'a second page says that the first keeps C: and runs with C: in memory');
    await expectFrame(second, 'desktop');
    await browser.send('Target.closeTarget', {targetId: second.targetId});
    await browser.send('Target.closeTarget', {targetId: page.targetId});

    // Without IndexedDB, and with the storage full: a line, and C: in memory.
    const noDb = await browser.newPage();
    await noDb.send('Page.addScriptToEvaluateOnNewDocument',
      {source: 'Object.defineProperty(window, "indexedDB", {get() { return undefined; }});'});
    await startPage(noDb, url);
    check(/memory only/.test(await statusOf(noDb)),
          'without IndexedDB the page says that C: lives in memory');
    await expectFrame(noDb, 'desktop');
    await keyEvent(noDb, 'keyDown', ALT, 1);
    await keyEvent(noDb, 'keyUp', ALT, 0);
    await expectFrame(noDb, 'altalone');
    const full = await browser.newPage();
    await full.send('Page.addScriptToEvaluateOnNewDocument', {source:
      'IDBObjectStore.prototype.put = function () { throw new DOMException("quota", "QuotaExceededError"); };'});
    await startPage(full, url);
    await full.eval('frakt.upload("voll.dat", new Uint8Array([19, 1, 2, 3]))');
    await full.until('frakt.memoryOnly', 10000, 'the failed sync');
    check(/storage is full/.test(await statusOf(full)),
          'a full storage gives a line on the page');
    check(await full.eval('Module.FS.analyzePath("/c/voll.dat").exists && frakt.running'),
          'with the storage full the program runs on with C: in memory');
    await keys(full, 'Alt+D');
    await expectFrame(full, 'pulldown');
  } catch (e) {
    check(false, e.stack || String(e));
  } finally {
    await browser.close();
    server.close();
  }
  console.log(failures ? `browser test: ${failures} failed` : 'browser test: all passed');
  process.exit(failures ? 1 : 0);
}

main();
