// The file list of C:, on what the keyboard part left there (a saved and an
// uploaded picture): the DOS names with their sizes, a folder, downloads as
// they are and as PNG, an upload of a long name and the DOS name it is given,
// a name already taken, deleting after one question, and asking the browser
// to keep C: for good at the first upload.
'use strict';
const fs = require('fs');
const path = require('path');
const {check, keys, click, pick, captureDownloads, offered, expectFrame, newPage, startPage, statusOf, waitSynced} = require('./lib');

const rowOf = (dosPath) => `#filetable tr[data-path="${dosPath.replace(/\\/g, '\\\\')}"]`;

async function rows(page) {
  return page.eval(`Array.from(document.querySelectorAll('#filetable tbody tr')).map((r) =>
    Array.from(r.cells).slice(0, 2).map((c) => c.textContent).join(' ') +
    (r.querySelector('button:nth-of-type(2)') && r.querySelector('button:nth-of-type(2)').textContent === 'PNG' ? ' PNG' : ''))`);
}

async function run(ctx) {
  const {browser, url} = ctx;
  const page = await newPage(browser);
  await captureDownloads(page);
  // The browser's answer to the page's request to keep C:, and how often it was asked.
  await page.send('Page.addScriptToEvaluateOnNewDocument', {source: `
    window.persistAsked = 0;
    navigator.storage.persist = () => { window.persistAsked++; return Promise.resolve(true); };
    navigator.storage.persisted = () => Promise.resolve(window.persistAsked > 0);`});
  await startPage(page, url);
  await page.eval(`Module.FS.mkdir("/c/bilder"); Module.FS.writeFile("/c/bilder/birne.dat",
    Uint8Array.from({length: 64001}, (_, i) => i ? i % 251 : 19)); true`);
  await click(page, '#files-button');
  await page.until('document.querySelectorAll("#filetable tbody tr").length > 0', 5000, 'the file list');
  const listed = await rows(page);
  const want = ['apfel.dat 64001 PNG', 'BILDER\\ folder', 'BILDER\\birne.dat 64001 PNG', 'krumm.dat 5000 PNG',
    'spaet.txt 1'];
  check(JSON.stringify(listed) === JSON.stringify(want),
        `the file list has C:'s files and folders by their DOS names as the load dialog lists them, their sizes, PNG for pictures (${listed.join('; ')})`);
  check(/may clear C:/.test(await page.eval('document.getElementById("keepline").textContent')),
        'before anything is kept the list says that the browser may clear C:');

  // An upload of a name DOS cannot show: the line names the alias, which the
  // list and the load dialog show; the page asks once to keep C: for good.
  const long = path.join(ctx.tmp, 'Mein Bild.dat');
  const picture = Buffer.alloc(64001, 7);
  picture[0] = 19;
  fs.writeFileSync(long, picture);
  await pick(page, long);
  await page.until('/Mein Bild\\.dat is now on C:/.test(document.getElementById("status").textContent)', 5000, 'the upload');
  const line = await statusOf(page);
  check(/as meinbi~1\.dat, the name the load dialog/.test(line), `the upload's line names the DOS name it is listed under (${line})`);
  check(await page.eval('document.activeElement === frakt.canvas'), 'after the upload the screen has the keyboard');
  check(await page.until('window.persistAsked === 1', 5000, 'the request').then(() => true, () => false),
        'the first upload asks the browser to keep C: for good');
  await page.until('/kept for good/.test(document.getElementById("keepline").textContent)', 5000, 'the keep line');
  check(true, 'the file list says that C: is kept for good once the browser agreed');
  check((await rows(page)).includes('meinbi~1.dat 64001 PNG'), 'the list shows the uploaded picture');
  await pick(page, long);
  await page.until('/Mein Bild\\.dat was not copied/.test(document.getElementById("status").textContent)', 5000, 'the refusal');
  check(/already has a file of that name/.test(await statusOf(page)) &&
        await page.eval('window.persistAsked') === 1, 'a name already on C: is refused, and keeping C: is asked only once');
  await click(page, '#files .close');
  await keys(page, 'Alt+D');
  await expectFrame(page, 'pulldown');
  await keys(page, 'Esc');

  // Downloads: the saved, the uploaded and the nested picture, as they are
  // and as PNG of frakt-png's kind.
  await click(page, '#files-button');
  for (const [dosPath, name] of [['APFEL.DAT', 'apfel'], ['MEINBI~1.DAT', 'meinbi~1'], ['BILDER\\BIRNE.DAT', 'birne']]) {
    const row = rowOf(dosPath);
    const onC = Buffer.from(await page.eval(`frakt.bytesOf(new Blob([frakt.readFile(${JSON.stringify(dosPath)})]))`), 'base64');
    const dat = await offered(page, `${row} button:nth-of-type(1)`);
    check(dat.name === `${name}.dat` && dat.bytes.equals(onC) && dat.bytes.length === 64001,
          `${dosPath} downloads as ${name}.dat as it is on C: (${dat.name}, ${dat.bytes.length} bytes)`);
    const png = await offered(page, `${row} button:nth-of-type(2)`);
    check(png.name === `${name}.png`, `its PNG is offered as ${name}.png (${png.name})`);
    const kind = ctx.samePngKind(png.bytes, ctx.fraktPngOf(dat.bytes, name));
    check(kind === '', `${dosPath} downloads as ${name}.png, the same kind of file as frakt-png's ${kind}`);
  }
  check(Buffer.from(await page.eval('frakt.bytesOf(new Blob([frakt.readFile("MEINBI~1.DAT")]))'), 'base64').equals(picture),
        'the uploaded picture is on C: as it was uploaded');

  // Deleting is asked once: "Keep" keeps it, "Delete" deletes it.
  const row = rowOf('MEINBI~1.DAT');
  await click(page, `${row} button:nth-of-type(3)`);
  check(/Delete meinbi~1\.dat\?/.test(await page.eval(`document.querySelector('${row}').textContent`)),
        'Delete asks once, in the row');
  await click(page, `${row} button:nth-of-type(2)`);
  check(await page.eval('Module.FS.analyzePath("/c/Mein Bild.dat").exists') &&
        /Download/.test(await page.eval(`document.querySelector('${row}').textContent`)), '"Keep" keeps the file');
  await click(page, `${row} button:nth-of-type(3)`);
  await click(page, `${row} button:nth-of-type(1)`);
  check(!(await page.eval('Module.FS.analyzePath("/c/Mein Bild.dat").exists')) &&
        !(await page.eval(`!!document.querySelector('${row}')`)) && /was deleted/.test(await statusOf(page)),
        'the second "Delete" deletes it: gone from C: and from the list, and the page says so');
  check(await page.eval('document.activeElement === frakt.canvas'), 'after deleting the screen has the keyboard');
  await waitSynced(page);
  // Not stuck: the same name can be uploaded again.
  await pick(page, long);
  await page.until('/Mein Bild\\.dat is now on C:/.test(document.getElementById("status").textContent)', 5000, 'the second upload');
  check(true, 'after deleting, the same name can be uploaded again');
  // Deleted is deleted after a reload too; the nested picture stays.
  await click(page, `${rowOf('MEINBI~1.DAT')} button:nth-of-type(3)`);
  await click(page, `${rowOf('MEINBI~1.DAT')} button:nth-of-type(1)`);
  await page.eval('Module.FS.unlink("/c/bilder/birne.dat"); Module.FS.rmdir("/c/bilder"); true');
  await waitSynced(page);
  await page.reload();
  await startPage(page, url);
  check(!(await page.eval('Module.FS.analyzePath("/c/Mein Bild.dat").exists')), 'a deleted file stays deleted after a reload');
  await keys(page, 'Alt+D');
  await expectFrame(page, 'pulldown');
  await keys(page, 'Esc');
  await browser.send('Target.closeTarget', {targetId: page.targetId});
}

module.exports = {run};
