// What every browser test file needs: the site served on 127.0.0.1, Debian's Chromium, a phone-like
// page driven by real touch events, and the automation line (?automation) to read state.
import assert from 'node:assert/strict';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

import {startServer} from '../serve.mjs';
import {launchOptions} from './chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const site = process.env.VEXA_SITE || path.join(here, '../../build/web/site');

export async function until(what, check, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// The server and the browser for one test file; `extraArgs` go to Chromium's command line.
export async function startSite(extraArgs = []) {
  const server = await startServer({dir: site});
  const base = `http://127.0.0.1:${server.address().port}`;
  const options = launchOptions();
  options.args.push(...extraArgs);
  const browser = await chromium.launch(options);
  const close = async () => {
    await browser.close();
    server.closeAllConnections();
    server.close();
  };
  return {server, base, browser, close};
}

// One page of the site in a context of its own (a phone held in portrait unless told otherwise),
// with the helpers the tests drive it by. `problems` collects console errors and uncaught exceptions.
export async function phonePage(browser, base, options = {}) {
  const context = await browser.newContext({
    viewport: {width: 360, height: 640}, deviceScaleFactor: 2, isMobile: true, hasTouch: true, ...options,
  });
  return attach(context, await context.newPage(), base);
}

export async function attach(context, page, base) {
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(m.text());
  });
  page.on('pageerror', (e) => problems.push(String(e)));
  const cdp = await context.newCDPSession(page);

  const open = async (query = '?automation&seed=3') => {
    await page.goto(`${base}/${query}`);
    await page.waitForFunction(() => window.vexaFirstFrame !== undefined, null, {timeout: 60000});
  };
  const command = (cmd) => page.evaluate((line) => window.vexa.command(line), JSON.stringify(cmd));
  const state = async () => (await command({cmd: 'state'})).state;

  // Screen fractions (origin bottom-left, as the game's pointer) to page coordinates.
  const toPage = async (fx, fy) => {
    const r = await page.evaluate(() => {
      const b = document.getElementById('canvas').getBoundingClientRect();
      return {x: b.x, y: b.y, w: b.width, h: b.height};
    });
    return {x: r.x + fx * r.w, y: r.y + (1 - fy) * r.h};
  };
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
  const tap = async (fx, fy) => {
    const p = await toPage(fx, fy);
    await touch('touchStart', [p]);
    await touch('touchEnd', []);
  };

  // The site's IndexedDB copy of the data folder, read the way the page stores it.
  const storedFiles = () => page.evaluate(() => new Promise((resolve) => {
    const req = indexedDB.open('/vexa');
    req.onerror = () => resolve({});
    req.onsuccess = () => {
      const db = req.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        resolve({});
        return;
      }
      const all = {};
      const cursor = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) {
          db.close();
          resolve(all);
          return;
        }
        all[c.key] = c.value.contents ? new TextDecoder().decode(c.value.contents) : null;
        c.continue();
      };
    };
  }));
  const storedPrefs = async () => {
    const text = (await storedFiles())['/vexa/prefs.json'];
    try {
      return text ? JSON.parse(text) : null;
    } catch {
      return null;
    }
  };

  return {context, page, cdp, problems, open, command, state, toPage, touch, tap, storedFiles, storedPrefs};
}
