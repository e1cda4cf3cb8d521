// The keyboard's focus: after each page control, clicked as a person clicks
// it, the screen has the keyboard again and a key reaches frakt; where the
// keyboard is elsewhere all the same, a line over the screen says so, and a
// click on the screen gives it back.
'use strict';
const {check, sleep, keys, click, captureDownloads, expectFrame, newPage, startPage} = require('./lib');

// Each: what is clicked, in turn.
const CONTROLS = [
  ['the "Files on C:" button', ['#files-button']],
  ['a download in the file list', ['tr[data-path="APFEL.DAT"] button:nth-of-type(1)']],
  ['a PNG download', ['tr[data-path="APFEL.DAT"] button:nth-of-type(2)']],
  ['"Delete", then "Keep"', ['tr[data-path="APFEL.DAT"] button:nth-of-type(3)', 'tr[data-path="APFEL.DAT"] button:nth-of-type(2)']],
  ['the file list\'s text', ['#files p']],
  ['the file list\'s "Close"', ['#files .close']],
  ['the "Help" button', ['#help-button']],
  ['the help\'s text', ['#help p']],
  ['the help\'s "Close"', ['#help .close']],
  ['the version beside the buttons', ['#version']],
  ['"Full screen"', ['#fullscreen']],
  ['the full screen\'s \u2715', ['#fsexit']],
];

async function keysReachFrakt(page, what) {
  const focused = await page.eval('document.activeElement === frakt.canvas && document.getElementById("nokeys").hidden');
  check(focused, `after ${what} the screen has the keyboard`);
  await keys(page, 'Alt+D');
  const seen = await expectFrame(page, 'pulldown', 3000);
  await keys(page, 'Esc');
  await expectFrame(page, 'desktop', 3000);
  return focused && seen;
}

async function run(ctx) {
  const {browser, url} = ctx;
  const page = await newPage(browser);
  await captureDownloads(page);
  await startPage(page, url);
  for (const [what, selectors] of CONTROLS) {
    for (const s of selectors) {
      await click(page, s);
      await sleep(100);
    }
    if (/full screen/i.test(what)) {
      const full = await page.eval('!!document.fullscreenElement');
      const hint = await page.eval('document.getElementById("fshint").textContent');
      console.log(`     (full screen ${full ? 'on' : 'off'}${hint ? `: ${hint}` : ''})`);
    }
    await keysReachFrakt(page, what);
  }

  // The upload's file picker, opened by its button.
  await page.send('Page.setInterceptFileChooserDialog', {enabled: true});
  const opened = page.waitFor('Page.fileChooserOpened');
  await click(page, '#files-button');
  await click(page, 'label[for="upload"]');
  const {backendNodeId} = await opened;
  const file = require('path').join(ctx.tmp, 'fokus.dat');
  require('fs').writeFileSync(file, Buffer.from([19, 1, 2, 3]));
  await page.send('DOM.setFileInputFiles', {backendNodeId, files: [file]});
  await page.until('/fokus\\.dat is now on C:/.test(document.getElementById("status").textContent)', 5000, 'the upload');
  await page.send('Page.setInterceptFileChooserDialog', {enabled: false});
  await click(page, '#files .close');
  await keysReachFrakt(page, 'the upload\'s file picker');

  // A browser may put the keyboard on a control by itself (Chromium does
  // when it moves the tab into an installed app's window): without a press
  // on it, the keyboard goes back to the screen.
  await page.eval('document.getElementById("files-button").focus(); true');
  await keysReachFrakt(page, 'a control focused by the browser, not by a press');

  // The language list keeps the keyboard while it is open: the page says
  // that keys do not reach frakt, and a click on the screen gives them back.
  await click(page, '#lang');
  await keys(page, 'Esc');
  await sleep(100);
  check(await page.eval('document.activeElement.id === "lang" && !document.getElementById("nokeys").hidden'),
        'with the keyboard on the language list the page says that keys do not reach frakt');
  await keys(page, 'Alt+D');
  await sleep(300);
  await expectFrame(page, 'desktop', 1000);
  await click(page, '#screen');
  await keysReachFrakt(page, 'a click on the screen');
  await page.eval('Module.FS.unlink("/c/fokus.dat"); true');
  await browser.send('Target.closeTarget', {targetId: page.targetId});
}

module.exports = {run};
