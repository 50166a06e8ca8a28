// A CJK language's glyphs are a file of their own, fetched only when that language is chosen,
// baked on atlas pages of their own while it is in use, and kept for offline play.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import {gzippedSizes} from '../download-size.mjs';
import {phonePage, site, startSite, until} from './harness.mjs';

const CJK = ['ja', 'ko', 'zh-Hans'];

let s;
before(async () => {
  s = await startSite();
});
after(async () => {
  await s?.close();
});

test('a CJK face is fetched once its language is chosen, and its pages go with it', {timeout: 120000}, async () => {
  const asked = [];
  const record = (req) => asked.push(req.url);
  s.server.on('request', record);
  const p = await phonePage(s.browser, s.base);
  // What the page tells the service worker.
  await p.page.addInitScript(() => {
    window.glyphMessages = [];
    const post = ServiceWorker.prototype.postMessage;
    ServiceWorker.prototype.postMessage = function (message, ...rest) {
      window.glyphMessages.push(message);
      return post.call(this, message, ...rest);
    };
  });
  const fontWarnings = [];
  p.page.on('console', (m) => {
    if (/font:/.test(m.text())) fontWarnings.push(m.text());
  });
  try {
    await p.open();
    await until('the offline copy', () => p.page.evaluate(() => navigator.serviceWorker.ready.then(() => true)), 30000);
    await p.page.waitForTimeout(500);
    const glyphRequests = () => asked.filter((u) => /glyphs-/.test(u));
    assert.deepEqual(glyphRequests(), [], 'glyphs fetched before a CJK language was chosen');

    const use = (code) => p.page.evaluate((c) => Module.ccall('vexa_use_language', null, ['string'], [c]), code);
    const glyphs = () => p.page.evaluate(() => Module.vexaGlyphs || null);
    await use('ja');
    const ja = await until('the Japanese glyphs', async () => ((await glyphs())?.script === 'ja' ? glyphs() : null));
    assert.equal(ja.pages, 2, 'the Latin page and one of Japanese');
    assert.equal(glyphRequests().length, 1);
    assert.match(glyphRequests()[0], /^\/glyphs-ja\.otf\?v=[0-9a-f]{16}$/);

    // Back to a Latin-script language: the Japanese pages go; coming back needs no second fetch.
    await use('ru');
    assert.deepEqual(await glyphs(), {script: 'latin', pages: 1});
    await use('ja');
    assert.deepEqual(await glyphs(), {script: 'ja', pages: 2});
    assert.equal(glyphRequests().length, 1);

    // The page asks the service worker to keep it for offline play (the fetch may come before the
    // worker took charge of the page), and the worker keeps a glyph file it is asked to, nothing else.
    assert.deepEqual(await p.page.evaluate(() => window.glyphMessages), [{keep: 'glyphs-ja.otf'}]);
    const cached = (pattern) => p.page.evaluate(async (source) => {
      const re = new RegExp(source);
      for (const name of await caches.keys())
        if ((await (await caches.open(name)).keys()).some((r) => re.test(r.url))) return true;
      return false;
    }, pattern);
    await p.page.evaluate(() => navigator.serviceWorker.ready.then((r) => {
      for (const keep of ['glyphs-ko.otf', 'tuning.json', '../vexa.wasm', 42]) r.active.postMessage({keep});
    }));
    await until('the Korean glyphs in the offline copy', () => cached('glyphs-ko\\.otf\\?v='));
    assert.ok(await cached('glyphs-ja\\.otf\\?v='));
    assert.deepEqual(fontWarnings, []);
    assert.deepEqual(p.problems, []);
  } finally {
    s.server.off('request', record);
    await p.context.close();
  }
});

test('each CJK face is cut down to its language, well apart from the download to start', () => {
  const start = ['index.html', 'vexa.js', 'vexa.wasm', 'vexa.data', 'sw.js', 'manifest.webmanifest', 'icon.svg',
                 'tuning.json'].filter((n) => fs.existsSync(`${site}/${n}`));
  const base = Object.values(gzippedSizes(site, start)).reduce((a, b) => a + b, 0);
  const mib = (n) => `${(n / 1048576).toFixed(3)} MiB`;
  const lines = [`without CJK glyphs: ${mib(base)}`];
  for (const code of CJK) {
    const file = `glyphs-${code}.otf`;
    assert.ok(fs.existsSync(`${site}/${file}`), `${file} is missing from the site`);
    const size = gzippedSizes(site, [file])[file];
    // The whole Noto Sans CJK face is megabytes; a few hundred characters are tens of kilobytes.
    assert.ok(size < 200 * 1024, `${file} is ${size} bytes gzipped: not cut down`);
    lines.push(`with ${code}: ${mib(base + size)} (${file} ${(size / 1024).toFixed(1)} KiB)`);
  }
  console.log(`site download, gzip -9: ${lines.join('; ')}`);
});
