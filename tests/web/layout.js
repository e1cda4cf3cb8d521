// Windows of every shape: no scroll bar at any size, the screen 4:3 and as
// large as the space the page's bar leaves, and with the help or the file
// list open the whole screen still in view beside or above it.
'use strict';
const {check, sleep, click, newPage, startPage} = require('./lib');

const SIZES = [[1280, 800], [800, 600], [420, 330], [320, 480], [240, 320], [1600, 300], [300, 1200], [200, 150]];

async function measure(page) {
  return page.eval(`(() => {
    const box = (s) => { const e = document.querySelector(s); if (!e || e.hidden) return null;
      const r = e.getBoundingClientRect(); return {l: r.left, t: r.top, r: r.right, b: r.bottom, w: r.width, h: r.height}; };
    return {c: box('#screen'), m: box('#monitor'), p: box('.panel:not([hidden])'), w: innerWidth, h: innerHeight,
      sw: document.scrollingElement.scrollWidth, sh: document.scrollingElement.scrollHeight}; })()`);
}

function problems(m) {
  const out = [];
  const inside = (b) => b.l >= -0.5 && b.t >= -0.5 && b.r <= m.w + 0.5 && b.b <= m.h + 0.5;
  if (m.sw > m.w || m.sh > m.h) out.push(`the page scrolls (${m.sw} x ${m.sh})`);
  if (!inside(m.c)) out.push('the screen is not all in the window');
  if (Math.abs(m.c.w / m.c.h - 4 / 3) > 0.02) out.push('the screen is not 4:3');
  if (Math.abs(m.c.w - m.m.w) >= 1 && Math.abs(m.c.h - m.m.h) >= 1) out.push('the screen does not fill its space');
  if (m.p && !(m.p.l >= m.c.r - 0.5 || m.p.t >= m.c.b - 0.5)) out.push('the panel covers the screen');
  return out;
}

async function run(ctx) {
  const {browser, url} = ctx;
  const page = await newPage(browser);
  await startPage(page, url);
  for (const [width, height] of SIZES) {
    await page.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: 1, mobile: false});
    await sleep(100);
    const m = await measure(page);
    const p = problems(m);
    check(p.length === 0, `a ${width} x ${height} window: no scroll bar, the screen ${m.c.w.toFixed(0)} x ` +
          `${m.c.h.toFixed(0)} as large as fits ${p.join(', ')}`);
  }
  for (const [width, height] of [[1280, 800], [600, 800], [390, 700]]) {
    await page.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: 1, mobile: false});
    for (const panel of ['help', 'files']) {
      await click(page, `#${panel}-button`);
      await sleep(100);
      const m = await measure(page);
      const p = problems(m);
      check(m.p && p.length === 0, `a ${width} x ${height} window with the ${panel} panel open: the whole screen ` +
            `(${m.c.w.toFixed(0)} x ${m.c.h.toFixed(0)}) in view beside or above it, no scroll bar ${p.join(', ')}`);
      await click(page, `#${panel} .close`);
    }
  }
  await page.send('Emulation.clearDeviceMetricsOverride');
  await browser.send('Target.closeTarget', {targetId: page.targetId});
}

module.exports = {run};
