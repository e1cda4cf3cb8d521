// What the parts of the browser test share: the result lines, keys and
// taps as a keyboard and a touch screen send them, the page's frames against
// the window renderer's, and small waits.
'use strict';
const fs = require('fs');
const path = require('path');

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}
const failed = () => failures;

// Times are figures to read, not pass marks: a loaded machine must not fail
// the test. The goal is printed beside each.
function measured(what) { console.log(`time ${what}`); }

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let framesDir = null;
function useFrames(dir) { framesDir = dir; }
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

// ------------------------------------------------------------ pointer and touch
// The middle of the element the selector finds, in the page's coordinates,
// scrolled into its panel's view.
async function centreOf(page, selector) {
  const c = await page.eval(`(() => { const e = document.querySelector(${JSON.stringify(selector)});
    if (!e) return null; e.scrollIntoView({block: 'nearest', inline: 'nearest'}); const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
  if (!c) throw new Error(`nothing on the page is ${selector}`);
  return c;
}

// A real click with the mouse, which moves the focus as a person's does.
async function click(page, selector) {
  const [x, y] = await centreOf(page, selector);
  await page.send('Input.dispatchMouseEvent', {type: 'mouseMoved', x, y, buttons: 0});
  await page.send('Input.dispatchMouseEvent', {type: 'mousePressed', x, y, button: 'left', buttons: 1, clickCount: 1});
  await page.send('Input.dispatchMouseEvent', {type: 'mouseReleased', x, y, button: 'left', buttons: 0, clickCount: 1});
}

// A finger on the point for holdMs.
async function tapAt(page, x, y, holdMs = 40) {
  await page.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
  await sleep(holdMs);
  await page.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  await sleep(60);  // the tap's mouse events and click follow the touch
}
async function tap(page, selector, holdMs) {
  const [x, y] = await centreOf(page, selector);
  await tapAt(page, x, y, holdMs);
}

// A file chosen in the page's file picker (the upload).
async function pick(page, file) {
  const {root} = await page.send('DOM.getDocument');
  const {nodeId} = await page.send('DOM.querySelector', {nodeId: root.nodeId, selector: '#upload'});
  await page.send('DOM.setFileInputFiles', {nodeId, files: [file]});
}

// Downloads the page offers, kept in the page instead of handed to the
// browser (which lets a site download only a few files unasked): what each
// download button offers, under which name.
const CAPTURE_DOWNLOADS = `
  window.offered = [];
  const anchorClick = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (!this.download || !this.href.startsWith('blob:')) return anchorClick.call(this);
    const name = this.download;
    fetch(this.href).then((r) => r.blob()).then((b) => frakt.bytesOf(b)).then((bytes) => offered.push({name, bytes}));
  };`;
async function captureDownloads(page) {
  await page.send('Page.addScriptToEvaluateOnNewDocument', {source: CAPTURE_DOWNLOADS});
}
// Clicks the button and returns what it offered: {name, bytes}.
async function offered(page, selector) {
  const before = await page.eval('offered.length');
  await click(page, selector);
  await page.until(`offered.length > ${before}`, 10000, `the download of ${selector}`);
  const o = await page.eval(`offered[${before}]`);
  return {name: o.name, bytes: Buffer.from(o.bytes, 'base64')};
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
    await sleep(50);
  }
}

// The canvas's pixels as RGB, base64-encoded, and the blinking frozen: what
// the tests compare. Put into every page the test opens.
const PAGE_HELPERS = `
  window.addEventListener('DOMContentLoaded', () => {
    frakt.frameRGB = function () {
      const c = frakt.canvas, d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const n = c.width * c.height, out = new Uint8Array(n * 3);
      for (let i = 0; i < n; i++) { out[i * 3] = d[i * 4]; out[i * 3 + 1] = d[i * 4 + 1]; out[i * 3 + 2] = d[i * 4 + 2]; }
      let s = '';
      for (let j = 0; j < out.length; j += 32768) s += String.fromCharCode.apply(null, out.subarray(j, j + 32768));
      return btoa(s);
    };
    frakt.freezeBlink = (on) => frakt.call('frakt_web_freeze_blink', on ? 1 : 0);
    frakt.bytesOf = async (blob) => { const b = new Uint8Array(await blob.arrayBuffer()); let s = '';
      for (let j = 0; j < b.length; j += 32768) s += String.fromCharCode.apply(null, b.subarray(j, j + 32768));
      return btoa(s); };
  });`;

// A new tab with the test's helpers, focus as in a window that has it.
async function newPage(browser) {
  const page = await browser.newPage();
  await page.send('Page.addScriptToEvaluateOnNewDocument', {source: PAGE_HELPERS});
  await page.send('Emulation.setFocusEmulationEnabled', {enabled: true});
  return page;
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

// The line the page shows under its bar.
function statusOf(page) {
  return page.eval('document.getElementById("status").textContent');
}

async function waitSynced(page) {
  await page.until('!frakt.dirty && !frakt.syncing', 10000, 'drive C: synced');
}

module.exports = {
  check, failed, measured, sleep, useFrames, readPpm, keyOf, keyEvent, ALT, keys, type,
  centreOf, click, tapAt, tap, pick, captureDownloads, offered, expectFrame, newPage, ready, startPage, statusOf, waitSynced,
};
