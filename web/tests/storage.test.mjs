// The profile in the browser's IndexedDB: what the page does when that storage is odd, refuses
// writes or is busy. Each case prepares the stored data from a page of the site that runs no game
// (the icon), in a fresh browser context, then loads the game.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';

import {startSite, phonePage, until} from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

const REGULAR = 0o100644;
const FIFO = 0o10644;
const profileText = (level, gems) =>
  JSON.stringify({format: 1, entries: {CurrentGameLevel: {kind: 'int', value: level}, GemCount: {kind: 'int', value: gems}}});

// Writes entries (path -> {text, timestamp, mode}; a field set to undefined is left out) into the
// site's database, created at `version` the way the page's storage lays it out.
async function seed(page, entries, version = 21) {
  await page.goto(`${site.base}/icon.svg`);
  await page.evaluate(([entries, version]) => new Promise((resolve, reject) => {
    const req = indexedDB.open('/vexa', version);
    req.onupgradeneeded = () => {
      const store = req.result.createObjectStore('FILE_DATA');
      store.createIndex('timestamp', 'timestamp', {unique: false});
    };
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const db = req.result;
      const tx = db.transaction('FILE_DATA', 'readwrite');
      for (const [key, e] of Object.entries(entries)) {
        const value = {};
        if ('timestamp' in e) value.timestamp = e.timestamp === 'now' ? new Date() : e.timestamp;
        if ('mode' in e) value.mode = e.mode;
        if ('text' in e) value.contents = new TextEncoder().encode(e.text);
        tx.objectStore('FILE_DATA').put(value, key);
      }
      tx.oncomplete = () => {
        db.close();
        resolve();
      };
      tx.onerror = () => reject(tx.error);
    };
  }), [entries, version]);
}

// A page of the site in a context of its own, its stored data written first (the browser's own
// look-ups on that bare page, such as a favicon, are not the game's problems).
async function pageWith(entries, version) {
  const p = await phonePage(site.browser, site.base);
  if (entries) await seed(p.page, entries, version);
  p.problems.length = 0;
  return p;
}

// A change the store saves on its own a second later.
async function change(p, key, value) {
  await p.command({cmd: 'set_pref', key, value});
}

test('a database of a newer version is read, never written, and the player is told', {timeout: 120000}, async () => {
  const p = await pageWith({'/vexa/prefs.json': {text: profileText(7, 4321), timestamp: 'now', mode: REGULAR}}, 22);
  await p.open();
  const s = await p.state();
  assert.equal(s.level, 7, 'the stored profile was not read');
  assert.equal(s.balances.gems, 4321);
  await change(p, 'GemCount', 5000);
  const saves = await until('the notice after two failed saves', async () => {
    const st = await p.state();
    return st.saves.notice && st.saves;
  }, 15000);
  assert.ok(saves.failedInARow >= 2);
  const stored = await p.page.evaluate(() => new Promise((resolve) => {
    const req = indexedDB.open('/vexa');
    req.onsuccess = () => {
      const db = req.result;
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/vexa/prefs.json');
      get.onsuccess = () => {
        resolve({version: db.version, text: new TextDecoder().decode(get.result.contents)});
        db.close();
      };
    };
  }));
  assert.equal(stored.version, 22, 'the newer database was upgraded or replaced');
  assert.match(stored.text, /4321/, 'the newer database was written to');
  assert.deepEqual(p.problems, []);
  await p.context.close();
});

test('a copy IndexedDB refuses is a failed save: two show the notice, one kept clears it', {timeout: 120000}, async () => {
  const p = await pageWith();
  await p.context.addInitScript(() => {
    window.refuseWrites = false;
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (window.refuseWrites) throw new DOMException('the disk is full', 'QuotaExceededError');
      return put.apply(this, args);
    };
  });
  await p.open();
  await p.page.evaluate(() => {
    window.refuseWrites = true;
  });
  await change(p, 'GemCount', 777);
  await until('the notice', async () => (await p.state()).saves.notice, 15000);
  assert.doesNotMatch((await p.storedFiles())['/vexa/prefs.json'] || '', /777/);
  await p.page.evaluate(() => {
    window.refuseWrites = false;
  });
  await until('the notice to go once a save is kept', async () => !(await p.state()).saves.notice, 90000);
  assert.match((await p.storedFiles())['/vexa/prefs.json'], /777/);
  assert.equal((await p.state()).saves.failedInARow, 0);
  await p.context.close();
});

test('a foreign entry with an odd timestamp is skipped, and saves go on', {timeout: 120000}, async () => {
  const p = await pageWith({
    '/vexa/prefs.json': {text: profileText(5, 999), timestamp: 'now', mode: REGULAR},
    '/vexa/other.bin': {text: 'not ours', timestamp: 'yesterday', mode: REGULAR},
    '/vexa/hollow': {timestamp: 'yesterday', mode: REGULAR},
    '/elsewhere': {timestamp: 12},
  });
  await p.open();
  assert.equal((await p.state()).level, 5);
  await change(p, 'GemCount', 1234);
  await until('the save in IndexedDB', async () => /1234/.test((await p.storedFiles())['/vexa/prefs.json'] || ''), 10000);
  await change(p, 'GemCount', 1235);
  await until('a second save in IndexedDB', async () => /1235/.test((await p.storedFiles())['/vexa/prefs.json'] || ''), 10000);
  const files = await p.storedFiles();
  // Bytes are kept as a file of the folder; what cannot be a file is left as it was.
  assert.equal(files['/vexa/other.bin'], 'not ours', 'the foreign entry was changed or removed');
  assert.ok('/vexa/hollow' in files && '/elsewhere' in files, 'an entry that is not a file was removed');
  assert.equal((await p.state()).saves.failedInARow, 0);
  assert.deepEqual(p.problems, []);
  await p.context.close();
});

for (const [what, meta] of [
  ['no timestamp', {mode: REGULAR}],
  ['a FIFO mode', {timestamp: 'now', mode: FIFO}],
  ['a timestamp that is not a date', {timestamp: '2027-01-01', mode: REGULAR}],
]) {
  test(`a profile entry with ${what} is kept, not replaced by defaults`, {timeout: 120000}, async () => {
    const p = await pageWith({'/vexa/prefs.json': {text: profileText(7, 4321), ...meta}});
    await p.open();
    const s = await p.state();
    assert.equal(s.level, 7, 'the intact profile was ignored');
    assert.equal(s.balances.gems, 4321);
    await change(p, 'WebTestMark', 1);
    await until('the save in IndexedDB', async () => /WebTestMark/.test((await p.storedFiles())['/vexa/prefs.json'] || ''), 10000);
    const kept = JSON.parse((await p.storedFiles())['/vexa/prefs.json']);
    assert.equal(kept.entries.GemCount.value, 4321);
    assert.equal(kept.entries.CurrentGameLevel.value, 7);
    assert.deepEqual(p.problems, []);
    await p.context.close();
  });
}

test('a save asked for while a sync is running reaches IndexedDB right after it', {timeout: 120000}, async () => {
  const p = await pageWith();
  await p.open();
  const hide = (hidden) => p.page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', {value: h, configurable: true});
    Object.defineProperty(document, 'visibilityState', {value: h ? 'hidden' : 'visible', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  // Another connection holds a read-write transaction open, so the page's next sync waits on it.
  await p.page.evaluate(() => new Promise((resolve) => {
    window.releaseStorage = false;
    const req = indexedDB.open('/vexa');
    req.onsuccess = () => {
      const tx = req.result.transaction('FILE_DATA', 'readwrite');
      const store = tx.objectStore('FILE_DATA');
      // Each request is made from the last one's callback, which keeps the transaction alive.
      const spin = () => {
        if (!window.releaseStorage) store.get('/none').onsuccess = spin;
      };
      spin();
      resolve();
    };
  }));
  await change(p, 'SyncMark', 1);
  await hide(true);  // saves now; its sync waits
  await hide(false);
  await p.page.waitForTimeout(300);
  await change(p, 'SyncMark', 2);
  await hide(true);  // saves again while the first sync still runs
  await p.page.waitForTimeout(300);
  await p.page.evaluate(() => {
    window.releaseStorage = true;
  });
  await until('the second save in IndexedDB', async () => {
    const text = (await p.storedFiles())['/vexa/prefs.json'];
    return text && JSON.parse(text).entries.SyncMark?.value === 2;
  }, 5000);
  await p.context.close();
});
