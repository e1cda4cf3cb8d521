// The language switch: German unless chosen; choosing English starts frakt
// again in English (FRAKT_LANG=en in its environment, the PC's too) with
// drive C: as it was, and the browser remembers the choice; German back the
// same way.
'use strict';
const {check, keys, expectFrame, newPage, ready, startPage} = require('./lib');

async function choose(page, lang) {
  const loaded = page.waitFor('Page.loadEventFired');
  await page.eval(`(() => { const s = document.getElementById('lang'); s.value = '${lang}';
    s.dispatchEvent(new Event('change', {bubbles: true})); return true; })()`);
  await loaded;
  await ready(page, `frakt started again in ${lang}`);
}

const setting = (page) => page.eval(`[Module.ENV.FRAKT_LANG,
  Module.UTF8ToString(frakt.withStrings(['FRAKT_LANG'], (n) => frakt.call('frakt_web_dos_env', n))),
  document.getElementById('lang').value].join(' ')`);

async function run(ctx) {
  const {browser, url} = ctx;
  const page = await newPage(browser);
  await startPage(page, url);
  check(await setting(page) === 'de de de', `German unless chosen (${await setting(page)})`);
  // Written just before the switch: the switch keeps it.
  await page.eval('Module.FS.writeFile("/c/sprache.txt", "en"); true');
  const before = await page.eval('Module.FS.readdir("/c").sort().join(" ")');
  await choose(page, 'en');
  check(await setting(page) === 'en en en',
        `choosing English starts frakt again with FRAKT_LANG=en, in the PC's environment too (${await setting(page)})`);
  await expectFrame(page, 'desktop_en');
  await keys(page, 'Alt+F');
  await expectFrame(page, 'pulldown_en');
  await keys(page, 'Esc');
  const after = await page.eval('Module.FS.readdir("/c").sort().join(" ")');
  check(after === before, `C: is kept across the switch, a change just before it too (${after})`);
  await page.eval('Module.FS.unlink("/c/sprache.txt"); true');
  await page.reload();
  await ready(page, 'the reload');
  check(await setting(page) === 'en en en', 'the browser remembers the choice');
  await choose(page, 'de');
  check(await setting(page) === 'de de de', 'German again the same way');
  await keys(page, 'Alt+D');
  await expectFrame(page, 'pulldown');
  await keys(page, 'Esc');
  await browser.send('Target.closeTarget', {targetId: page.targetId});
}

module.exports = {run};
