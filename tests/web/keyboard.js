// The page with a keyboard and a mouse: its first visit (the first frame,
// what it downloads, the service worker), idle, the menus, drawing and the
// PNG download, saving under a typed name, reloading and loading, the shell
// box without a command shell, lost focus, uploads, a click, the program's
// end, and C: in a second tab, without IndexedDB and with the storage full.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {execFileSync} = require('child_process');
const {decodePng, chunksOf} = require('./png');
const {check, measured, sleep, readPpm, keyEvent, ALT, keys, type, click, pick, expectFrame, newPage, ready,
  startPage, statusOf, waitSynced} = require('./lib');

async function taskSeconds(page) {
  const {metrics} = await page.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

// What a first visit fetched, gzip-compressed, until its service worker is
// ready: each request counts, so a file fetched twice counts twice.
function firstVisitFigure(fetched) {
  let total = 0;
  const seen = new Map();
  for (const {file} of fetched) {
    total += zlib.gzipSync(fs.readFileSync(file), {level: 9}).length;
    seen.set(file, (seen.get(file) || 0) + 1);
  }
  const twice = [...seen].filter(([, n]) => n > 1).map(([f]) => path.basename(f));
  return {total, twice, count: fetched.length};
}

// The downloaded PNG is the same kind of file as frakt-png's of the same
// picture: chunks in order, their data, the pixels.
function samePngKind(mine, theirs) {
  const a = chunksOf(mine), b = chunksOf(theirs);
  const types = (c) => c.list.map((x) => x.type).join(' ');
  if (types(a) !== types(b)) return `chunks ${types(a)}, frakt-png's ${types(b)}`;
  for (let i = 0; i < a.list.length; i++) {
    if (a.list[i].type !== 'IDAT' && !a.list[i].data.equals(b.list[i].data)) return `${a.list[i].type} differs`;
  }
  if (!a.pixels.equals(b.pixels)) return 'the pixels differ';
  return '';
}

// A download the page offers, into the test's folder.
async function downloaded(ctx, page, selector, name) {
  const file = path.join(ctx.downloads, name);
  fs.rmSync(file, {force: true});
  await click(page, selector);
  const end = Date.now() + 10000;
  while (!fs.existsSync(file) && Date.now() < end) await sleep(50);
  await sleep(200);  // written whole
  return fs.readFileSync(file);
}

function fraktPngFile(ctx, bytes, name) {
  const dat = path.join(ctx.tmp, `${name}.dat`), png = path.join(ctx.tmp, `${name}.png`);
  fs.writeFileSync(dat, bytes);
  fs.rmSync(png, {force: true});
  execFileSync(ctx.fraktPng, [dat, png]);
  return fs.readFileSync(png);
}

async function run(ctx) {
  const {browser, url} = ctx;
  ctx.downloads = path.join(ctx.tmp, 'downloads');
  fs.mkdirSync(ctx.downloads);
  await browser.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: ctx.downloads});
  ctx.downloaded = (page, selector, name) => downloaded(ctx, page, selector, name);
  ctx.samePngKind = samePngKind;
  ctx.fraktPngOf = (bytes, name) => fraktPngFile(ctx, bytes, name);

  const page = await newPage(browser);
  await page.send('Performance.enable');

  // The first visit: the first frame soon after the page begins to load,
  // and what the visit fetched once its service worker keeps the page.
  await startPage(page, url);
  const firstMs = await page.eval('frakt.firstFrameMs');
  measured(`first frame ${firstMs.toFixed(0)} ms after the page began to load (goal: under 500)`);
  check(await page.eval('navigator.serviceWorker.ready.then((r) => !!r.active)'), 'the service worker is ready');
  const figure = firstVisitFigure(ctx.server.fetched);
  check(figure.total < 1024 * 1024,
        `the first visit fetches ${(figure.total / 1024).toFixed(0)} KiB gzip-compressed in ${figure.count} requests (limit 1 MiB)`);
  check(figure.twice.length === 0, `no file is fetched twice on the first visit (${figure.twice.join(', ') || 'none'})`);
  check(/\d+\.\d+\.\d+/.test(await page.eval('document.getElementById("version").textContent')) &&
        /MIT/.test(await page.eval('document.body.textContent')), 'the page shows the version and the licence');
  check(await page.eval(`Promise.all(['LICENSE.txt', 'GPL-2.txt'].map((f) => fetch(f).then((r) => r.ok && r.text())))
                           .then(([mit, gpl]) => /MIT License/.test(mit) && /GNU GENERAL PUBLIC LICENSE/.test(gpl))`),
        "the page links the project's licence and the font's");
  await expectFrame(page, 'desktop');

  // Idle: the program waits for input and the browser's thread rests.
  await sleep(500);
  const before = await taskSeconds(page), t0 = Date.now();
  await sleep(10000);
  const busy = (await taskSeconds(page)) - before, spanS = (Date.now() - t0) / 1000;
  measured(`idle main thread busy ${(100 * busy / spanS).toFixed(2)} % of ${spanS.toFixed(1)} s (goal: under 1 %)`);

  // The menu by keyboard; a key reaches the screen within a frame.
  await keys(page, 'Alt+D');
  await expectFrame(page, 'pulldown');
  await keys(page, 'Down');
  await page.until('frakt.keyShownMs >= 0', 5000, 'a frame after the key');
  const latency = await page.eval('frakt.keyShownMs');
  measured(`a key reached the screen ${latency.toFixed(1)} ms after it was pressed (goal: within one frame, 17 ms)`);
  await keys(page, 'Up Esc Alt+B t');
  await expectFrame(page, 'testpicture');

  // Drawing: the picture, then the work file from the file list, as it is
  // and as a PNG of frakt-png's kind.
  await keys(page, 'Alt+B z');
  await expectFrame(page, 'drawn', 60000);
  const drawMs = await page.eval('frakt.lastFrameMs - frakt.keyAt');
  console.log(`     (the drawing took ${drawMs.toFixed(0)} ms from the key to its last frame)`);
  await click(page, '#files-button');
  await page.until('!!document.querySelector(\'#filetable tr[data-path="FRAKTMP.DAT"]\')', 5000, 'the work file listed');
  const row = 'tr[data-path="FRAKTMP.DAT"]';
  const dat = await ctx.downloaded(page, `${row} button:nth-of-type(1)`, 'fraktmp.dat');
  check(dat.length === 64001 && dat[0] === 19, `the work file downloads as fraktmp.dat (${dat.length} bytes)`);
  const png = await ctx.downloaded(page, `${row} button:nth-of-type(2)`, 'fraktmp.png');
  const theirs = ctx.fraktPngOf(dat, 'work');
  const kind = samePngKind(png, theirs);
  check(kind === '', `the page's PNG is the same kind of file as frakt-png's: chunks, palette, pixel shape, pixels ${kind}`);
  const stored = Buffer.from(await page.eval('frakt.png("FRAKTMP.DAT", true).then(frakt.bytesOf)'), 'base64');
  const storedKind = samePngKind(stored, theirs);
  check(storedKind === '', `so is the PNG in stored blocks, for browsers without CompressionStream ${storedKind}`);
  const mine = decodePng(png);
  const drawn = readPpm('drawn');
  // The drawn frame shows the mouse arrow too; away from it the PNG is the screen.
  let off = 0;
  for (let y = 0; y < 200; y++) for (let x = 0; x < 320; x++) {
    const i = (y * 320 + x) * 3;
    if (mine.rgb[i] !== drawn.rgb[i] && !(x >= 150 && x < 180 && y >= 90 && y < 120)) off++;
  }
  check(mine.width === 320 && mine.height === 200 && off === 0, 'the PNG shows the drawn picture');
  await click(page, '#files .close');

  // Save under a name typed in the save dialog (the German letters first).
  await keys(page, 'x Alt+D s');
  await type(page, 'äöüß');
  await expectFrame(page, 'umlauts');
  // The input line's cursor blinks as a VGA's does when the blinking runs.
  await page.eval('frakt.freezeBlink(false)');
  const seen = new Set();
  for (let i = 0; i < 12; i++) {
    seen.add(await page.eval('frakt.frameRGB()'));
    await sleep(60);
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

  // No command shell: the box, the start fails as specified, the page says why.
  await keys(page, 'Alt+D d');
  await expectFrame(page, 'shellbox');
  await keys(page, 'Enter');
  await expectFrame(page, 'aftershell');
  const shellLine = await statusOf(page);
  check(/browser has no command shell/.test(shellLine), `the page says that the browser has no command shell (${shellLine})`);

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
  const big = path.join(ctx.tmp, 'gross.dat');
  fs.writeFileSync(big, Buffer.alloc(1 + 640 * 480 + 1));
  await pick(page, big);
  await page.until('/gross\\.dat was not copied/.test(document.getElementById("status").textContent)', 5000,
                   'the picker\'s refusal');
  check(!(await page.eval('Module.FS.analyzePath("/c/gross.dat").exists')),
        'a file larger than the largest picture chosen in the file picker is refused with a line');
  const accepted = await page.eval(`(() => { const b = new Uint8Array(5000);
    let s = 12345; for (let i = 0; i < b.length; i++) { s = (s * 1103515245 + 12345) >>> 0; b[i] = s >>> 24; }
    b[0] = 19; return frakt.upload("krumm.dat", b); })()`);
  check(accepted === 'KRUMM.DAT', `a picture file is copied to C: and the page names its DOS name (${accepted})`);
  await keys(page, 'Alt+D l');
  await type(page, 'krumm.dat');
  await keys(page, 'Enter x');
  await sleep(300);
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
  check(/has ended/.test(await statusOf(page)), 'the page says that frakt has ended');
  // Its DOS is gone with it: the file list and the upload say so.
  await click(page, '#files-button');
  check(/does not run/.test(await page.eval('document.getElementById("nofiles").textContent')) &&
        await page.eval('document.querySelectorAll("#filetable tbody tr").length === 0 && !nofiles.hidden'),
        'after the end the file list says that frakt does not run');
  check(await page.eval('frakt.upload("spaeter.dat", new Uint8Array([19]))') === false &&
        /does not run/.test(await statusOf(page)), 'and an upload is refused with a line');

  // A second page while the first keeps C:: a line, and C: in memory.
  const second = await newPage(browser);
  await startPage(second, url);
  check(/another tab/.test(await statusOf(second)) &&
        await second.eval('frakt.memoryOnly'), 'a second page says that the first keeps C: and runs with C: in memory');
  await expectFrame(second, 'desktop');
  await browser.send('Target.closeTarget', {targetId: second.targetId});
  await browser.send('Target.closeTarget', {targetId: page.targetId});

  // Without IndexedDB, and with the storage full: a line, and C: in memory.
  const noDb = await newPage(browser);
  await noDb.send('Page.addScriptToEvaluateOnNewDocument',
    {source: 'Object.defineProperty(window, "indexedDB", {get() { return undefined; }});'});
  await startPage(noDb, url);
  check(/memory only/.test(await statusOf(noDb)), 'without IndexedDB the page says that C: lives in memory');
  await expectFrame(noDb, 'desktop');
  await keyEvent(noDb, 'keyDown', ALT, 1);
  await keyEvent(noDb, 'keyUp', ALT, 0);
  await expectFrame(noDb, 'altalone');
  await browser.send('Target.closeTarget', {targetId: noDb.targetId});
  const full = await newPage(browser);
  await full.send('Page.addScriptToEvaluateOnNewDocument', {source:
    'IDBObjectStore.prototype.put = function () { throw new DOMException("quota", "QuotaExceededError"); };'});
  await startPage(full, url);
  await full.eval('frakt.upload("voll.dat", new Uint8Array([19, 1, 2, 3]))');
  await full.until('frakt.memoryOnly', 10000, 'the failed sync');
  check(/storage is full/.test(await statusOf(full)), 'a full storage gives a line on the page');
  check(await full.eval('Module.FS.analyzePath("/c/voll.dat").exists && frakt.running'),
        'with the storage full the program runs on with C: in memory');
  await keys(full, 'Alt+D');
  await expectFrame(full, 'pulldown');
  await browser.send('Target.closeTarget', {targetId: full.targetId});
}

module.exports = {run};
