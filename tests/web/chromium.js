// Headless Chromium driven through the DevTools protocol over a pipe
// (--remote-debugging-pipe: requests on fd 3, replies and events on fd 4,
// each a JSON message ended by NUL), so no npm package is needed.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const executable = process.env.CHROMIUM || '/usr/bin/chromium';

class Browser {
  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.next_id = 1;
    this.waiting = new Map();  // id -> { resolve, reject, method }
    this.listeners = [];       // (message) => void, for events
    let buffer = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        this.receive(JSON.parse(buffer.subarray(0, end).toString('utf8')));
        buffer = buffer.subarray(end + 1);
      }
    });
    child.on('exit', () => {
      for (const w of this.waiting.values()) w.reject(new Error(`chromium exited during ${w.method}`));
      this.waiting.clear();
    });
  }

  static launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tintweave-chromium-'));
    const args = ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage', '--remote-debugging-pipe',
      `--user-data-dir=${profile}`, 'about:blank'];
    const child = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    child.stderr.resume();  // its log is not ours to show
    return new Browser(child, profile);
  }

  receive(message) {
    if (message.id !== undefined) {
      const w = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (message.error) w.reject(new Error(`${w.method}: ${message.error.message}`));
      else w.resolve(message.result);
    } else {
      for (const listener of this.listeners) listener(message);
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.next_id++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // Resolves with the first event named `method` for which `test` holds.
  event(method, test = () => true) {
    return new Promise((resolve) => {
      const listener = (m) => {
        if (m.method === method && test(m.params, m.sessionId)) {
          this.listeners.splice(this.listeners.indexOf(listener), 1);
          resolve(m.params);
        }
      };
      this.listeners.push(listener);
    });
  }

  async open(url) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    await page.go(url);
    return page;
  }

  async close() {
    try {
      await this.send('Browser.close');
    } catch (e) {
      // already gone
    }
    await new Promise((resolve) => (this.child.exitCode !== null ? resolve() : this.child.on('exit', resolve)));
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async go(url) {
    const loaded = this.browser.event('Page.loadEventFired', (p, s) => s === this.sessionId);
    await this.send('Page.navigate', { url });
    await loaded;
  }

  // The value of a JavaScript expression in the page, promises awaited.
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) {
      throw new Error(`in the page: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    }
    return r.result.value;
  }

  // Polls `expression` until it is truthy; throws after `ms`.
  async until(expression, ms = 20000) {
    const end = Date.now() + ms;
    for (;;) {
      const value = await this.eval(expression);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out waiting for ${expression}`);
      await new Promise((r) => setTimeout(r, 20));
    }
  }

  // Presses a key as a user would: keyDown and keyUp, with modifiers (2 = Ctrl).
  async press(key, code, keyCode, modifiers = 0, text = undefined) {
    const base = { key, code, windowsVirtualKeyCode: keyCode, modifiers };
    await this.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, ...base });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  }

  type(text) {
    return this.send('Input.insertText', { text });
  }
}

module.exports = { Browser };
