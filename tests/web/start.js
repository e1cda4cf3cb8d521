// Starting: on a slow line the page says how far the download is and what
// it does next, and clears the line with the first frame; a page that cannot
// start (frakt.wasm or frakt.js missing on the server, opened as a file, a
// browser without WebAssembly) says so in one sentence instead of the tool
// chain's abort text.
'use strict';
const fs = require('fs');
const path = require('path');
const {serve} = require('./serve');
const {check, sleep, newPage, ready} = require('./lib');

// Every text the status line shows, from the page's first moment.
const WATCH_STATUS = `
  window.statusSeen = [];
  document.addEventListener('DOMContentLoaded', () => {
    const s = document.getElementById('status');
    const note = () => { if (statusSeen[statusSeen.length - 1] !== s.textContent) statusSeen.push(s.textContent); };
    note();
    new MutationObserver(note).observe(s, {childList: true, characterData: true, subtree: true});
  });`;

async function cannotStart(ctx, what, address, want, setup) {
  const page = await newPage(ctx.browser);
  await page.send('Page.addScriptToEvaluateOnNewDocument', {source: WATCH_STATUS});
  if (setup) await setup(page);
  await page.navigate(address);
  const line = await page.until('/cannot start/.test(document.getElementById("status").textContent)', 10000, what)
    .then(() => page.eval('document.getElementById("status").textContent'), () => page.eval('statusSeen.join(" | ")'));
  const clean = want.test(line) && !/abort|RuntimeError|undefined|exception/i.test(line) &&
    await page.eval('document.getElementById("status").classList.contains("error") && !frakt.running');
  check(clean, `${what}: one clear sentence (${line})`);
  await ctx.browser.send('Target.closeTarget', {targetId: page.targetId});
}

async function run(ctx) {
  const {browser, url} = ctx;
  // A slow line, on an origin of its own (no service worker, nothing cached).
  const slow = url.replace('127.0.0.1', 'localhost');
  const page = await newPage(browser);
  await page.send('Page.addScriptToEvaluateOnNewDocument', {source: WATCH_STATUS});
  await page.send('Network.enable');
  await page.send('Network.emulateNetworkConditions',
    {offline: false, latency: 20, downloadThroughput: 400 * 1024, uploadThroughput: 400 * 1024});
  await page.navigate(slow);
  await ready(page, 'the first frame on a slow line');
  const seen = await page.eval('statusSeen');
  const bytes = seen.filter((s) => /^Loading frakt: \d+ kB of \d+ kB$/.test(s));
  check(bytes.length >= 2, `while frakt.wasm arrives the line says how much of it is here (${bytes.slice(0, 3).join(', ')} ...)`);
  check(seen.some((s) => /^Starting frakt/.test(s)), 'then that frakt starts');
  check(await page.eval('document.getElementById("status").textContent') === '', 'and the first frame clears the line');
  await page.send('Network.emulateNetworkConditions', {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
  await browser.send('Target.closeTarget', {targetId: page.targetId});

  // A server that lacks a file of the page.
  for (const missing of ['frakt.wasm', 'frakt.js']) {
    const dir = path.join(ctx.tmp, `no-${missing}`);
    fs.cpSync(ctx.siteDir, dir, {recursive: true});
    fs.rmSync(path.join(dir, missing));
    const server = await serve(dir, 0);
    try {
      await cannotStart(ctx, `${missing} missing on the server`, `http://127.0.0.1:${server.address().port}/`,
                        new RegExp(`${missing.replace('.', '\\.')} is missing`));
    } finally {
      server.close();
    }
  }
  await cannotStart(ctx, 'the page opened as a file', `file://${path.resolve(ctx.siteDir, 'index.html')}`,
                    /from a file.*web server/);
  await cannotStart(ctx, 'a browser without WebAssembly', url, /no WebAssembly/, (p) =>
    p.send('Page.addScriptToEvaluateOnNewDocument', {source: 'delete window.WebAssembly;'}));
  await sleep(0);
}

module.exports = {run, cannotStart, WATCH_STATUS};
