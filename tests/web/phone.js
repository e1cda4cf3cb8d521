// A phone: Chromium's mobile emulation with touch events, 390 x 800. Taps on
// the screen open the menus and draw; the key bar leaves the picture; Alt
// held down latches it for the phone keyboard's next letter; the phone's
// keyboard types a name (composing a word, an "Unidentified" keydown, a
// Backspace on the placeholder) and the picture is saved under it; after a
// reload it loads by name, and by a double tap in the list. The screen is as
// large as fits beside the key bar upright and lying, without a scroll bar.
'use strict';
const {check, sleep, tap, tapAt, expectFrame, newPage, ready, startPage} = require('./lib');

const PHONE = {width: 390, height: 800, deviceScaleFactor: 2, mobile: true};
const LONG_PRESS_MS = 700;

// The point of a text cell on the canvas.
async function cellAt(page, col, row) {
  return page.eval(`(() => { const r = frakt.canvas.getBoundingClientRect();
    return [r.left + (${col} * 9 + 4) * r.width / 720, r.top + (${row} * 16 + 8) * r.height / 400]; })()`);
}
async function tapCell(page, col, row) {
  const [x, y] = await cellAt(page, col, row);
  await tapAt(page, x, y);
}
const bar = (key) => `#keybar [data-key="${key}"]`;

// What the phone's keyboard sends: the text it commits, as an IME does.
async function phoneTypes(page, text) {
  await page.send('Input.insertText', {text});
  await sleep(50);
}

// Long-presses Alt, raises the phone's keyboard and types the letter: Alt+letter.
async function altWithPhoneKey(page, letter) {
  await tap(page, '#altkey', LONG_PRESS_MS);
  if (!(await page.eval('frakt.typing === document.activeElement'))) await tap(page, '#kbdkey');
  await phoneTypes(page, letter);
}

// The canvas and the key bar both in the window, apart, nothing scrolls,
// and the screen as large as the monitor's box lets it be.
async function layoutOk(page, what, side) {
  const m = await page.eval(`(() => {
    const box = (s) => { const r = document.querySelector(s).getBoundingClientRect();
      return {l: r.left, t: r.top, r: r.right, b: r.bottom, w: r.width, h: r.height}; };
    return {c: box('#screen'), k: box('#keybar'), m: box('#monitor'), w: innerWidth, h: innerHeight,
      sw: document.scrollingElement.scrollWidth, sh: document.scrollingElement.scrollHeight}; })()`);
  const inside = (b) => b.l >= -0.5 && b.t >= -0.5 && b.r <= m.w + 0.5 && b.b <= m.h + 0.5;
  const apart = side === 'below' ? m.k.t >= m.c.b - 0.5 : m.k.l >= m.c.r - 0.5;
  const fills = Math.abs(m.c.w - m.m.w) < 1 || Math.abs(m.c.h - m.m.h) < 1;
  check(inside(m.c) && inside(m.k) && apart && fills && m.sw <= m.w && m.sh <= m.h &&
        Math.abs(m.c.w / m.c.h - 4 / 3) < 0.01,
        `${what}: the screen (${m.c.w.toFixed(0)} x ${m.c.h.toFixed(0)}) as large as fits, the key bar ${side} it, ` +
        'no scroll bar');
}

async function run(ctx) {
  const {browser, url} = ctx;
  const page = await newPage(browser);
  await page.send('Emulation.setDeviceMetricsOverride', PHONE);
  await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  await page.send('Page.addScriptToEvaluateOnNewDocument', {source: `
    window.persistAsked = 0;
    navigator.storage.persist = () => { window.persistAsked++; return Promise.resolve(false); };`});
  await startPage(page, url);
  check(await page.eval('!document.getElementById("keybar").hidden'), 'a touch screen gets the key bar');
  check(await page.eval(`getComputedStyle(frakt.canvas).touchAction === 'manipulation' &&
                         getComputedStyle(document.getElementById('keybar')).touchAction === 'manipulation'`),
        'taps on the screen and the key bar are plain taps (touch-action: manipulation), so two are a double click');
  await layoutOk(page, 'upright', 'below');

  // Alt tapped alone is Alt pressed and released: the menu bar.
  await tap(page, '#altkey');
  await expectFrame(page, 'altalone');
  await tap(page, bar('Escape'));

  // Taps: the title "Bearbeiten", then "Zeichnen".
  await tapCell(page, 12, 0);
  await sleep(200);
  await tapCell(page, 13, 5);
  await page.until('frakt.canvas.width === 320', 30000, 'the picture after the taps');
  check(true, 'taps on "Bearbeiten" and "Zeichnen" draw the picture');
  await page.until('Module.FS.analyzePath("/c/fraktmp.dat").exists', 30000, 'the work file');
  // Only a key leaves a picture: Esc on the key bar.
  await tapCell(page, 20, 10);
  await sleep(300);
  check(await page.eval('frakt.canvas.width === 320'), 'a tap on the picture does not leave it');
  await tap(page, bar('Escape'));
  await page.until('frakt.canvas.width === 720', 5000, 'the text screen after Esc');
  check(true, 'Esc on the key bar leaves the picture');

  // Saving under a name typed on the phone's keyboard.
  await tap(page, '#altkey', LONG_PRESS_MS);
  check(await page.eval('frakt.altLatched() && document.getElementById("altkey").getAttribute("aria-pressed") === "true"'),
        'holding Alt latches it, and the key shows it');
  await tap(page, '#kbdkey');
  check(await page.eval('document.activeElement === document.getElementById("kbdtext") && frakt.keysReachFrakt() && ' +
                        'document.getElementById("nokeys").hidden'),
        'the keyboard key raises the phone\'s keyboard (its text field has the focus, and keys reach frakt)');
  // The phone's keyboard says "Unidentified" on keydown: that types nothing.
  await page.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', key: 'Unidentified', code: '', windowsVirtualKeyCode: 229});
  await page.send('Input.dispatchKeyEvent', {type: 'keyUp', key: 'Unidentified', code: '', windowsVirtualKeyCode: 229});
  await phoneTypes(page, 'd');
  check(await page.eval('!frakt.altLatched()'), 'the latch is gone after the next key');
  await phoneTypes(page, 's');
  // A word composed, committed with a letter too many, then Backspace on
  // the empty field (its placeholder) and the rest.
  await page.send('Input.imeSetComposition', {text: 'bi', selectionStart: 2, selectionEnd: 2});
  await page.send('Input.imeSetComposition', {text: 'bir', selectionStart: 3, selectionEnd: 3});
  await page.send('Input.insertText', {text: 'birnex'});
  await page.eval('document.execCommand("delete"); true');
  await phoneTypes(page, '.dat');
  await tap(page, bar('Enter'));
  check(await page.eval('document.activeElement === document.getElementById("kbdtext")'),
        'a tap on the key bar leaves the phone\'s keyboard up');
  const saved = await page.until('Module.FS.analyzePath("/c/birne.dat").exists', 5000, 'birne.dat').then(() => true, () => false);
  check(saved, `the picture is saved under the name typed on the phone, birne.dat (C: has ${
    await page.eval('Module.FS.readdir("/c").join(" ")')})`);
  check(await page.until('window.persistAsked === 1', 3000, 'the request').then(() => true, () => false),
        'the first save asks the browser to keep C: for good');
  await page.until('!frakt.dirty && !frakt.syncing', 10000, 'C: synced');

  // Reload: the German letters from the phone's keyboard, then the picture by name.
  await page.reload();
  await ready(page, 'the first frame after the reload');
  await altWithPhoneKey(page, 'd');
  await phoneTypes(page, 's');
  await phoneTypes(page, 'äöüß');
  await expectFrame(page, 'umlauts');
  await tap(page, bar('Escape'));
  await expectFrame(page, 'desktop');
  await altWithPhoneKey(page, 'd');
  await phoneTypes(page, 'l');
  await phoneTypes(page, 'birne.dat');
  await tap(page, bar('Enter'));
  await expectFrame(page, 'loaded', 20000);
  await tap(page, bar('Escape'));
  await expectFrame(page, 'desktop');

  // A double tap on a list entry chooses it: apfel.dat, the first (a tap
  // first takes the focus from the name field, which starts no double click).
  await altWithPhoneKey(page, 'd');
  await phoneTypes(page, 'l');
  await sleep(300);
  const [x, y] = await cellAt(page, 34, 11);
  await tapAt(page, x, y);
  await sleep(700);
  await page.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
  await page.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await sleep(80);
  await page.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
  await page.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  check(await page.until('frakt.canvas.width === 320', 5000, 'the picture').then(() => true, () => false),
        'a double tap on a list entry loads that picture');
  await tap(page, bar('Escape'));
  await page.until('frakt.canvas.width === 720', 5000, 'the text screen');

  // Lying: the key bar beside the screen.
  await page.send('Emulation.setDeviceMetricsOverride', {...PHONE, width: 800, height: 390});
  await sleep(200);
  await layoutOk(page, 'lying', 'beside');
  await page.send('Emulation.setDeviceMetricsOverride', {...PHONE, width: 640, height: 360});
  await sleep(200);
  await layoutOk(page, 'a small phone lying', 'beside');
  await browser.send('Target.closeTarget', {targetId: page.targetId});
}

module.exports = {run};
