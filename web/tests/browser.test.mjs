// Browser tests of the web build: Debian's Chromium, headless with software WebGL2, driven by
// playwright-core against the site served on 127.0.0.1. Touches are real browser input events;
// window.vexa.command (?automation) only reads state, fast-forwards and sets up profiles.
//   node --test web/tests/   (after building the web preset; VEXA_SITE overrides the site folder)
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';

import {startSite, phonePage, until} from './harness.mjs';

let site, server, base, browser, context, page;
let problems, open, command, state, toPage, touch, tap, storedFiles, storedPrefs;

before(async () => {
  site = await startSite();
  ({server, base, browser} = site);
  ({context, page, problems, open, command, state, toPage, touch, tap, storedFiles, storedPrefs} =
    await phonePage(browser, base));
});

after(async () => {
  await site?.close();
});

test('the page loads, draws its first frame and logs no error', {timeout: 120000}, async () => {
  await open();
  const shot = await page.screenshot();
  const colours = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4 * 97) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
    return seen.size;
  }, shot.toString('base64'));
  assert.ok(colours > 50, `the first frame looks blank (${colours} colours)`);
  const s = await state();
  assert.equal(s.status, 'Waiting');
  assert.equal(s.level, 1);
  assert.deepEqual(problems, []);
});

test('without ?automation the page exposes nothing of it', {timeout: 120000}, async () => {
  await open('?seed=3');
  assert.equal(await page.evaluate(() => typeof window.vexa), 'undefined');
  const reply = await page.evaluate(() => Module.ccall('vexa_command', 'string', ['string', 'number'], ['{"cmd":"state"}', 15]));
  assert.equal(JSON.parse(reply).ok, false);
});

test('without WebGL2 the page says so and downloads no game', {timeout: 120000}, async () => {
  const bare = await browser.newContext();
  await bare.addInitScript(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
    };
  });
  const p = await bare.newPage();
  const fetched = [];
  p.on('request', (r) => fetched.push(new URL(r.url()).pathname));
  await p.goto(`${base}/`);
  const message = p.locator('#problem');
  await message.waitFor({state: 'visible'});
  assert.match(await message.innerText(), /WebGL2/);
  assert.ok(!fetched.some((f) => /vexa\.(js|wasm|data)$/.test(f)), `downloaded ${fetched.join(', ')}`);
  await bare.close();
});

test('touches start level 1, a drag steers the crowd, the gems are taken by tapping the button', {timeout: 120000}, async () => {
  await open();
  await tap(0.5, 0.2);  // the road, low on the screen, above the banner
  await until('the level to start', async () => (await state()).status === 'Playing');

  const before = (await state()).crowd.centre[0];
  const from = await toPage(0.5, 0.2), to = await toPage(0.7, 0.2);
  await touch('touchStart', [from]);
  for (let i = 1; i <= 10; ++i) {
    await touch('touchMove', [{x: from.x + ((to.x - from.x) * i) / 10, y: from.y}]);
    await page.waitForTimeout(30);
  }
  const moved = (await state()).crowd.centre[0];
  assert.ok(moved > before + 0.5, `the crowd centre did not follow the drag right (${before} -> ${moved})`);
  // Back to the middle, where level 1 runs clear to the finish.
  for (let i = 9; i >= 0; --i) {
    await touch('touchMove', [{x: from.x + ((to.x - from.x) * i) / 10, y: from.y}]);
    await page.waitForTimeout(30);
  }
  await touch('touchEnd', []);

  const end = await command({cmd: 'run_until', status: ['Win', 'Lose'], timeout: 300});
  assert.equal(end.status, 'Win');
  const gemsBefore = (await state()).balances.gems;
  const take = await until('the take-gems button', async () => {
    const w = await command({cmd: 'widgets'});
    return w.widgets.includes('TakeGemButton') && w.at.TakeGemButton;
  });
  await tap(take[0], take[1]);
  let tapped = Date.now();
  const ready = await until('level 2 on the home screen', async () => {
    const s = await state();
    if (s.level === 2 && s.status === 'Waiting') return s;
    // On a loaded two-core machine a tap has been seen to go unanswered while the panel is still
    // up; a player taps again, and so does the test while the button is still offered.
    const w = await command({cmd: 'widgets'});
    if (w.widgets.includes('TakeGemButton') && Date.now() - tapped > 3000) {
      await tap(w.at.TakeGemButton[0], w.at.TakeGemButton[1]);
      tapped = Date.now();
    }
    return false;
  });
  assert.ok(ready.balances.gems > gemsBefore, 'taking the gems added nothing');
  assert.deepEqual(problems, []);
});

test('a reload keeps the level and the gems', {timeout: 120000}, async () => {
  const s = await state();
  await until('the profile in IndexedDB', async () => {
    const p = await storedPrefs();
    return p && JSON.stringify(p).includes(`${s.balances.gems}`);
  });
  await page.reload();
  await page.waitForFunction(() => window.vexaFirstFrame !== undefined, null, {timeout: 60000});
  const back = await state();
  assert.equal(back.level, s.level);
  assert.equal(back.balances.gems, s.balances.gems);
});

test('a hidden tab saves the profile and pauses the game until it is visible again', {timeout: 120000}, async () => {
  const setVisibility = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', {value: h, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: h ? 'hidden' : 'visible', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  // A change no frame has saved yet, then straight to the background.
  await page.evaluate(async () => {
    await window.vexa.command('{"cmd":"set_pref","key":"WebTestMark","value":41}');
    Object.defineProperty(document, 'hidden', {value: true, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  });
  const hiddenAt = (await state()).time.game;
  await until('the background save', async () => JSON.stringify(await storedPrefs() || {}).includes('WebTestMark'), 5000);
  await page.waitForTimeout(1000);
  assert.equal((await state()).time.game, hiddenAt, 'game time ran on in a hidden tab');
  await setVisibility(false);
  await until('the game to run again', async () => (await state()).time.game > hiddenAt, 5000);
});

test('a lost level buzzes the phone', {timeout: 120000}, async () => {
  await page.evaluate(() => {
    window.buzzes = [];
    Object.defineProperty(navigator, 'vibrate', {value: (ms) => (window.buzzes.push(ms), true), configurable: true});
  });
  // Level 22's first wall stops a lone runner who is not steered.
  await command({cmd: 'set_pref', key: 'CurrentGameLevel', value: 22});
  await command({cmd: 'reset'});
  await tap(0.5, 0.2);
  await until('the level to start', async () => (await state()).status === 'Playing');
  const end = await command({cmd: 'run_until', status: ['Win', 'Lose'], timeout: 300});
  assert.equal(end.status, 'Lose');
  await command({cmd: 'step', frames: 2});
  assert.ok((await page.evaluate(() => window.buzzes)).includes(250), 'the loss did not vibrate');
});

test('a damaged stored profile is set aside and the game starts', {timeout: 120000}, async () => {
  // Damage it from another page of the site, so the game is not running to save over it.
  await page.goto(`${base}/icon.svg`);
  await page.evaluate(() => new Promise((resolve, reject) => {
    const req = indexedDB.open('/vexa');
    req.onsuccess = () => {
      const db = req.result;
      const store = db.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
      const get = store.get('/vexa/prefs.json');
      get.onsuccess = () => {
        const entry = get.result;
        if (!entry) {
          reject(new Error('no stored profile to damage'));
          return;
        }
        entry.contents = new TextEncoder().encode('{"GemCount": {"kind": "int", "val');
        entry.timestamp = new Date();
        store.put(entry, '/vexa/prefs.json').onsuccess = () => {
          db.close();
          resolve();
        };
      };
    };
    req.onerror = () => reject(req.error);
  }));
  await open();
  const s = await state();
  assert.equal(s.status, 'Waiting');
  assert.equal(s.level, 1, 'a damaged profile should start from the defaults');
  const files = await until('the damaged file set aside', async () => {
    const f = await storedFiles();
    return Object.keys(f).some((k) => k.startsWith('/vexa/prefs.json.damaged-')) && f;
  });
  const aside = Object.keys(files).find((k) => k.startsWith('/vexa/prefs.json.damaged-'));
  assert.match(files[aside], /GemCount/);
});

test('a tuning.json next to the page is taken as the remote configuration', {timeout: 120000}, async () => {
  const fel = async () => (await command({cmd: 'get_pref', key: 'rc_fel'})).value;
  assert.notEqual(await fel(), 137);
  server.extraFiles['/tuning.json'] = JSON.stringify({rc_fel: '137'});
  await open();
  await until('the remote value', async () => (await fel()) === 137, 5000);
  delete server.extraFiles['/tuning.json'];
});

test('with the network gone after the first visit, a reload still starts the game', {timeout: 120000}, async () => {
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await until('the site in the offline cache', () => page.evaluate(async () => {
    const name = (await caches.keys()).find((n) => n.startsWith('vexa-site-'));
    return name && (await (await caches.open(name)).keys()).length >= 6;
  }));
  await context.setOffline(true);
  server.closeAllConnections();
  await new Promise((r) => server.close(r));
  await page.reload();
  await page.waitForFunction(() => window.vexaFirstFrame !== undefined, null, {timeout: 60000});
  assert.equal((await state()).status, 'Waiting');
});
