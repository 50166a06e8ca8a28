// The site's download limit: what a phone fetches to start the game (the page, the game, its data,
// up to the first frame and the offline copy), gzipped at level 9, stays within 0.65 MiB. Files the
// page loads only on demand (glyphs of scripts the player's language does not use) are not part of it.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';

import {LIMIT_BYTES, REFERENCE, gzippedSizes, overLimit, siteFile} from '../download-size.mjs';
import {phonePage, site, startSite, until} from './harness.mjs';

test('an oversized download names the files that grew, biggest growth first', () => {
  const within = {...REFERENCE};
  assert.equal(overLimit(within, 700000), null);
  const grown = {...REFERENCE, 'vexa.wasm': REFERENCE['vexa.wasm'] + 40960, 'vexa.data': REFERENCE['vexa.data'] + 2048,
                 'fonts.data': 1024, 'sw.js': REFERENCE['sw.js'] - 100};
  const message = overLimit(grown, 680000);
  assert.match(message, /over its 0\.65 MiB limit by /);
  assert.match(message, /grown: vexa\.wasm, vexa\.data, fonts\.data\n/);
  const lines = message.split('\n').slice(1).map((l) => l.trim());
  assert.match(lines[0], /^vexa\.wasm +622\.3 KiB {2}grew 40\.0 KiB from 582\.3 KiB$/);
  assert.match(lines[1], /^vexa\.data .* grew 2\.0 KiB from 12\.1 KiB$/);
  assert.match(lines[2], /^fonts\.data .* new$/);
  assert.match(lines.at(-1), /^sw\.js .* shrank 100 bytes from 1\.0 KiB$/);
  assert.equal(overLimit(grown, 680000 + 50000), null, 'the limit is on the sum alone');
});

test('a path the browser asks for is a file of the site or nothing', () => {
  assert.equal(siteFile(site, '/'), 'index.html');
  assert.equal(siteFile(site, '/vexa.wasm?v=0123abcd'), 'vexa.wasm');
  for (const p of ['/missing.js', '/../CMakeCache.txt', '/%2e%2e/CMakeCache.txt', '/%zz']) assert.equal(siteFile(site, p), null, p);
});

let s;
before(async () => {
  s = await startSite();
});
after(async () => {
  await s?.close();
});

test('the download to start the game stays within 0.65 MiB gzipped', async () => {
  const asked = [];
  const record = (req) => asked.push(req.url);
  s.server.on('request', record);
  const p = await phonePage(s.browser, s.base, {locale: 'en-US'});
  try {
    await p.open('?seed=1');
    // The offline copy is made at the first visit too.
    await until('the offline copy', () => p.page.evaluate(() => navigator.serviceWorker.ready.then(() => true)), 30000);
  } finally {
    s.server.off('request', record);
    await p.context.close();
  }
  const names = asked.map((u) => siteFile(site, u)).filter(Boolean);
  for (const needed of ['index.html', 'vexa.js', 'vexa.wasm', 'vexa.data']) assert.ok(names.includes(needed), needed);
  const sizes = gzippedSizes(site, names);
  const message = overLimit(sizes);
  assert.equal(message, null, message);
  const total = Object.values(sizes).reduce((a, b) => a + b, 0);
  console.log(`download to start: ${(total / 1048576).toFixed(3)} MiB gzipped of ${(LIMIT_BYTES / 1048576).toFixed(2)} ` +
              `(${Object.keys(sizes).join(', ')})`);
});
