// The text a page's canvas shows, read back from its pixels as a person
// reads the screen: each 9 x 16 cell of the 80 x 25 text screen is matched
// against the glyphs of the PC's font (the PSF file the page embeds, glyphs
// in code-page-437 order) in whichever of the cell's two colours is the
// foreground. A cell of one colour reads as a space; a character outside
// printable ASCII as '\u00b7'.
'use strict';
const fs = require('fs');
const zlib = require('zlib');

const FONT = process.env.FRAKT_FONT_SOURCE || '/usr/share/consolefonts/default8x16.psf.gz';
const COLS = 80, ROWS = 25, CELL_W = 9, CELL_H = 16;

let glyphs = null;  // the 16 rows of a glyph as hex -> its code
function glyphTable() {
  if (glyphs) return glyphs;
  const psf = zlib.gunzipSync(fs.readFileSync(FONT));
  if (psf[0] !== 0x36 || psf[1] !== 0x04 || psf[3] !== CELL_H) throw new Error(`${FONT} is not an 8 x 16 PSF 1 font`);
  glyphs = new Map();
  for (let code = 255; code >= 0; code--) {  // the lowest code wins where two glyphs look alike
    glyphs.set(psf.subarray(4 + code * CELL_H, 4 + (code + 1) * CELL_H).toString('hex'), code);
  }
  return glyphs;
}

const charOf = (code) => (code >= 0x20 && code < 0x7f ? String.fromCharCode(code) : '\u00b7');

// rgb: width * height * 3 bytes of a 720 x 400 frame; the rows of text.
function screenText(rgb, width, height) {
  if (width !== COLS * CELL_W || height !== ROWS * CELL_H) throw new Error(`a ${width} x ${height} frame is no text screen`);
  const table = glyphTable();
  const colourAt = (x, y) => { const i = (y * width + x) * 3; return (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]; };
  const lines = [];
  for (let row = 0; row < ROWS; row++) {
    let line = '';
    for (let col = 0; col < COLS; col++) {
      const x0 = col * CELL_W, y0 = row * CELL_H;
      const colours = new Set();
      for (let y = 0; y < CELL_H; y++) for (let x = 0; x < 8; x++) colours.add(colourAt(x0 + x, y0 + y));
      if (colours.size !== 2) { line += colours.size === 1 ? ' ' : '?'; continue; }
      let read = '?';
      for (const fg of colours) {
        const bits = Buffer.alloc(CELL_H);
        for (let y = 0; y < CELL_H; y++) {
          for (let x = 0; x < 8; x++) if (colourAt(x0 + x, y0 + y) === fg) bits[y] |= 0x80 >> x;
        }
        const code = table.get(bits.toString('hex'));
        if (code !== undefined && code !== 0x20) { read = charOf(code); break; }
      }
      line += read;
    }
    lines.push(line);
  }
  return lines;
}

// The page's screen as text (the test's frakt.frameRGB).
async function pageText(page) {
  const [width, height] = await page.eval('[frakt.canvas.width, frakt.canvas.height]');
  return screenText(Buffer.from(await page.eval('frakt.frameRGB()'), 'base64'), width, height);
}

// Waits until every text is on the screen; the screen's lines either way.
async function untilText(page, texts, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const lines = await pageText(page);
    const all = lines.join('\n');
    if (texts.every((t) => all.includes(t)) || Date.now() > end) return {ok: texts.every((t) => all.includes(t)), lines};
    await new Promise((r) => setTimeout(r, 50));
  }
}

module.exports = {screenText, pageText, untilText};
