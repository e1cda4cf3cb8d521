// The page of another program of the library (frakt_tui_add_web_program),
// with the hello example: titled with the program's name and without a word
// of frakt's, it says how far loading is, shows the program's menu bar, a
// key opens a pull-down, the keyboard comes back to the screen after a click
// on the page, the licences are beside it, and a page missing the program's
// file says so in one sentence naming it.
'use strict';
const fs = require('fs');
const path = require('path');
const {serve} = require('./serve');
const {check, keys, click, newPage, ready, statusOf} = require('./lib');
const {untilText} = require('./screen_text');
const {cannotStart, WATCH_STATUS} = require('./start');

// Every text of the page a person meets: the title, what is shown, the
// labels and tooltips, and the lines the status line said.
const PAGE_TEXTS = `[document.title, document.body.innerText,
  ...Array.from(document.querySelectorAll('[title], [aria-label], [alt]'),
    (e) => ['title', 'aria-label', 'alt'].map((a) => e.getAttribute(a) || '').join(' ')),
  ...statusSeen].join('\\n')`;

async function run(ctx) {
  for (const dir of ctx.programDirs) {
    console.log(`     (the page in ${dir})`);
    await runOne(ctx, dir);
  }
}

async function runOne(ctx, programDir) {
  const {browser} = ctx;
  const server = await serve(programDir, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const page = await newPage(browser);
  try {
    await page.send('Page.addScriptToEvaluateOnNewDocument', {source: WATCH_STATUS});
    await page.send('Network.enable');
    await page.send('Network.emulateNetworkConditions',
      {offline: false, latency: 20, downloadThroughput: 400 * 1024, uploadThroughput: 400 * 1024});
    await page.navigate(url);
    await ready(page, 'hello\'s first frame');
    await page.send('Network.emulateNetworkConditions', {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});

    check(await page.eval('document.title') === 'hello', 'the page is titled with the program\'s name');
    const seen = await page.eval('statusSeen');
    check(seen.some((s) => /^Loading hello: \d+ kB of \d+ kB$/.test(s)) && seen.some((s) => /^Starting hello/.test(s)) &&
          await statusOf(page) === '',
          `the loading line names hello and the first frame clears it (${[...seen.slice(0, 2), '...', ...seen.slice(-2)].join(' | ')})`);
    const texts = await page.eval(PAGE_TEXTS);
    check(!/frakt/i.test(texts), `no text of the page names frakt (${texts.replace(/\s+/g, ' ').slice(0, 300)})`);
    check(await page.eval('!document.getElementById("files") && !document.getElementById("help") && ' +
                          '!document.getElementById("lang") && !document.querySelector("link[rel=manifest]")'),
          'frakt\'s file list, help, language switch and manifest are not on it');

    let screen = await untilText(page, ['File', 'Help']);
    check(screen.ok && /File +Help/.test(screen.lines[0]), `the screen shows hello's menu bar (${screen.lines[0].trim()})`);
    await keys(page, 'Alt+F');
    screen = await untilText(page, ['Say hello', 'Your name', 'Exit']);
    check(screen.ok, `Alt+F opens the File pull-down:\n${screen.lines.slice(0, 8).join('\n')}`);
    await keys(page, 'Esc');

    // A click on the page's bar gives the keyboard back to the screen.
    await click(page, '#bar b');
    check(await page.eval('document.activeElement === frakt.canvas && document.getElementById("nokeys").hidden'),
          'after a click on the page\'s bar the screen has the keyboard');
    await keys(page, 'Alt+H');
    screen = await untilText(page, ['About hello']);
    check(screen.ok, 'and Alt+H opens the Help pull-down');
    await keys(page, 'Esc');

    for (const licence of ['LICENSE.txt', 'GPL-2.txt']) {
      const text = await fetch(`${url}${licence}`).then((r) => (r.ok ? r.text() : ''), () => '');
      check(/MIT License|GNU GENERAL PUBLIC LICENSE/.test(text), `the page's ${licence} is served beside it`);
    }
  } finally {
    await browser.send('Target.closeTarget', {targetId: page.targetId});
    server.close();
  }

  // Without its program the page says which file is missing, under the program's name.
  const dir = path.join(ctx.tmp, `no-hello.wasm-${ctx.programDirs.indexOf(programDir)}`);
  fs.cpSync(programDir, dir, {recursive: true});
  fs.rmSync(path.join(dir, 'hello.wasm'));
  const broken = await serve(dir, 0);
  try {
    await cannotStart(ctx, 'hello.wasm missing on the server', `http://127.0.0.1:${broken.address().port}/`,
                      /^hello cannot start: hello\.wasm is missing on the server/);
  } finally {
    broken.close();
  }
}

module.exports = {run};
