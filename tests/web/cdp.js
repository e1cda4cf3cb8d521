// A small client of Chromium's DevTools protocol over --remote-debugging-pipe
// (file descriptors 3 and 4, messages ended by a NUL byte): starts a headless
// Chromium with a fresh profile and sends commands to it.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

function findChromium() {
  for (const name of ['/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (fs.existsSync(name)) return name;
  }
  return null;
}

class Browser {
  // extraArgs: more of Chromium's switches.
  constructor(extraArgs = []) {
    const binary = findChromium();
    if (!binary) throw new Error('no chromium found (apt-get install chromium)');
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'frakt-chromium-'));
    const args = [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--no-default-browser-check',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-extensions', '--disable-features=Translate,MediaRouter,OptimizationHints',
      '--password-store=basic', '--use-mock-keychain',
      `--user-data-dir=${this.profile}`, '--remote-debugging-pipe', ...extraArgs,
    ];
    // The sandbox needs user namespaces that root does not get.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    args.push('about:blank');
    this.proc = spawn(binary, args, {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
    this.stderr = '';
    this.proc.stderr.on('data', (d) => { this.stderr = (this.stderr + d).slice(-20000); });
    this.toBrowser = this.proc.stdio[3];
    this.fromBrowser = this.proc.stdio[4];
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    let buffer = Buffer.alloc(0);
    this.fromBrowser.on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        this.dispatch(message);
      }
    });
    this.exited = new Promise((resolve) => this.proc.once('exit', resolve));
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const p = this.pending.get(message.id);
      if (!p) return;
      this.pending.delete(message.id);
      if (message.error) p.reject(new Error(`${p.method}: ${message.error.message}`));
      else p.resolve(message.result);
      return;
    }
    for (const l of this.listeners.slice()) l(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, {resolve, reject, method});
      this.toBrowser.write(JSON.stringify(message) + '\0');
    });
  }

  // The next event of this name (and session) for which pred holds.
  waitFor(method, sessionId, pred = () => true, timeoutMs = 15000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => { done(); reject(new Error(`timed out waiting for ${method}`)); }, timeoutMs);
      const listener = (m) => {
        if (m.method === method && (!sessionId || m.sessionId === sessionId) && pred(m.params)) {
          done();
          resolve(m.params);
        }
      };
      const done = () => { clearTimeout(timer); this.listeners = this.listeners.filter((l) => l !== listener); };
      this.listeners.push(listener);
    });
  }

  // A new tab, attached: returns a Page.
  async newPage() {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    const page = new Page(this, sessionId, targetId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
    } catch (e) { /* already gone */ }
    await Promise.race([this.exited, new Promise((r) => setTimeout(r, 3000))]);
    if (this.proc.exitCode === null) this.proc.kill('SIGKILL');
    fs.rmSync(this.profile, {recursive: true, force: true});
  }
}

class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
  }
  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }
  waitFor(method, pred, timeoutMs) { return this.browser.waitFor(method, this.sessionId, pred, timeoutMs); }

  // Sends the command and waits until the page it loads has loaded.
  async load(method, params) {
    const loaded = this.waitFor('Page.loadEventFired');
    await this.send(method, params);
    await loaded;
  }
  navigate(url) { return this.load('Page.navigate', {url}); }
  reload() { return this.load('Page.reload', {ignoreCache: true}); }

  // The value of a JavaScript expression (awaited when it is a promise).
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      throw new Error(`page: ${(d.exception && d.exception.description) || d.text}`);
    }
    return r.result.value;
  }

  // Waits until the expression is true.
  async until(expression, timeoutMs = 15000, what = expression) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      if (await this.eval(expression)) return;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 20));
    }
  }
}

module.exports = {Browser, findChromium};
