// The page over plain http from another machine (a name the browser maps to
// this one, so that it is no longer localhost): frakt runs, and the page says
// what the browser does not allow there (offline use, installing, keeping
// C: for good, the key lock in full screen) and how to get it.
'use strict';
const {Browser} = require('./cdp');
const {check, newPage, startPage, click} = require('./lib');

async function run(ctx) {
  const port = ctx.server.address().port;
  const browser = new Browser(['--host-resolver-rules=MAP frakt.test 127.0.0.1']);
  try {
    const page = await newPage(browser);
    await startPage(page, `http://frakt.test:${port}/`);
    check(await page.eval('!window.isSecureContext && !("serviceWorker" in navigator)'),
          'the page is not in a secure context there');
    const line = await page.eval('document.getElementById("status").textContent');
    check(/plain http.*offline.*installed.*keep C: for good.*https.*localhost/.test(line),
          `the page says what plain http keeps from it and what to do (${line})`);
    await click(page, '#files-button');
    check(/plain http/.test(await page.eval('document.getElementById("keepline").textContent')),
          'the file list says why C: cannot be kept for good');
    check(/plain http/.test(await page.eval('document.getElementById("helpnotes").textContent')), 'so does the help');
  } finally {
    await browser.close();
  }
}

module.exports = {run};
