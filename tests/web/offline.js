// Offline and never stale, on a copy of the page that can be built again:
// once loaded, the page starts with the server stopped, with C: as it was;
// after a new build the next visit runs the new build at once, and so does
// the next start without the server.
'use strict';
const fs = require('fs');
const path = require('path');
const {execFileSync} = require('child_process');
const {serve} = require('./serve');
const {check, sleep, keys, expectFrame, newPage, ready, startPage, waitSynced} = require('./lib');

function stop(server) {
  server.closeAllConnections();
  return new Promise((resolve) => server.close(resolve));
}

// The service worker's build and the caches it keeps.
async function caches(page) {
  return page.eval('caches.keys().then((k) => k.filter((n) => n.startsWith("frakt-")).sort().join(" "))');
}
const buildOf = (site) => `frakt-${/const BUILD = '(\w+)'/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1]}`;

async function run(ctx) {
  const {browser} = ctx;
  const site = path.join(ctx.tmp, 'offline-site');
  fs.cpSync(ctx.siteDir, site, {recursive: true});
  let server = await serve(site, 0);
  const port = server.address().port;
  const url = `http://127.0.0.1:${port}/`;
  const page = await newPage(browser);
  await startPage(page, url);
  await page.eval('navigator.serviceWorker.ready.then(() => true)');
  await page.until(`caches.keys().then((k) => k.includes(${JSON.stringify(buildOf(site))}))`, 10000, 'the cache');
  check(await caches(page) === buildOf(site), `the service worker keeps this build's files (${await caches(page)})`);
  await page.eval('frakt.upload("weg.dat", new Uint8Array([19, 1, 2, 3]))');
  await waitSynced(page);

  // The server stops; the page starts all the same.
  await stop(server);
  const down = await fetch(url).then(() => false, () => true);
  await page.navigate(url);
  await ready(page, 'the first frame without the server');
  check(down && await page.eval('frakt.running && Module.FS.analyzePath("/c/weg.dat").exists'),
        'with the server stopped the page starts, with C: as it was');
  await keys(page, 'Alt+D');
  await expectFrame(page, 'pulldown');
  await keys(page, 'Esc');
  // The licences the page links to are kept too, each as itself.
  const licence = await newPage(browser);
  await licence.navigate(`${url}LICENSE.txt`);
  check(/MIT License/.test(await licence.eval('document.body.textContent')),
        'without the server the licence the page links to opens as itself');
  await browser.send('Target.closeTarget', {targetId: licence.targetId});

  // A new build on the server: the next visit is the new build, not the
  // kept one, and the service worker keeps the new build only.
  const version = await page.eval('document.getElementById("version").textContent');
  const src = path.join(ctx.tmp, 'rebuilt-src');
  fs.cpSync(ctx.srcDir, src, {recursive: true});
  fs.appendFileSync(path.join(src, 'page.js'), '\nwindow.fraktRebuilt = true;\n');
  execFileSync(process.execPath, [path.join(src, 'site.js'), 'stamp', src, site, version]);
  server = await serve(site, port);
  await page.navigate(url);
  await ready(page, 'the first frame of the new build');
  check(await page.eval('window.fraktRebuilt === true'), 'after a new build the next visit runs it, not the kept one');
  const rebuilt = buildOf(site);
  const kept = await page.until(`caches.keys().then((k) => k.filter((n) => n.startsWith("frakt-")).join() === ${
    JSON.stringify(rebuilt)})`, 15000, 'the new cache').then(() => true, () => false);
  check(kept, `the service worker then keeps the new build alone (${await caches(page)})`);
  await stop(server);
  await page.navigate(url);
  await ready(page, 'the first frame of the new build without the server');
  check(await page.eval('window.fraktRebuilt === true && frakt.running'), 'and starts it without the server');
  await page.eval('Module.FS.unlink("/c/weg.dat"); true');
  await sleep(300);
  await browser.send('Target.closeTarget', {targetId: page.targetId});
}

module.exports = {run};
