// Web build figures (a benchmark, not a test): the gzipped download of the whole site (and what
// web/serve.mjs sends) without the CJK glyph files and the tables of languages other than English,
// then with each of them (a page fetches one only for its language), and the time from navigation
// to the first frame drawn in headless Chromium (median of cold loads, each in a fresh browser
// context, so nothing is cached).
//   node bench/web/web_bench.mjs [--site DIR] [--runs N]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

import {GLYPHS, STRINGS_FILE} from '../../web/build-site.mjs';
import {startServer} from '../../web/serve.mjs';
import {launchOptions} from '../../web/tests/chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
if (args.includes('--help') || args.includes('-h')) {
  console.log('usage: node bench/web/web_bench.mjs [--site DIR] [--runs N]\n' +
              '  gzipped size of every file of the site (default build/web/site), the download\n' +
              '  without and with each CJK language\'s glyphs, and the median\n' +
              '  time from navigation to the first frame over N cold loads (default 5)');
  process.exit(0);
}
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const site = opt('--site', path.join(here, '../../build/web/site'));
const runs = Number(opt('--runs', '5'));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// Every file of the site, gzipped at level 9 (comparable with earlier figures), and what the
// server sends a browser that takes brotli (the build's .br copy where it has one).
let raw = 0, gz = 0, sent = 0;
const glyphs = {};
for (const name of fs.readdirSync(site).sort()) {
  if (/\.(gz|br)$/.test(name)) continue;
  const data = fs.readFileSync(path.join(site, name));
  const packed = zlib.gzipSync(data, {level: 9}).length;
  const br = path.join(site, `${name}.br`);
  const wire = fs.existsSync(br) ? fs.statSync(br).size : data.length;
  if (GLYPHS.test(name) || STRINGS_FILE.test(name)) glyphs[name] = packed;  // fetched for its language only
  else {
    raw += data.length;
    gz += packed;
    sent += wire;
  }
  console.log(`${name.padEnd(22)} ${(data.length / 1024).toFixed(1).padStart(8)} KiB  gzipped ${(packed / 1024).toFixed(1).padStart(7)} KiB` +
              `  sent ${(wire / 1024).toFixed(1).padStart(7)} KiB`);
}
console.log(`download: ${(raw / 1048576).toFixed(2)} MiB, gzipped ${(gz / 1048576).toFixed(2)} MiB (target <= 0.65 MiB), ` +
            `sent with brotli ${(sent / 1048576).toFixed(2)} MiB`);
for (const [name, packed] of Object.entries(glyphs))
  console.log(`  with ${name}: gzipped ${((gz + packed) / 1048576).toFixed(3)} MiB`);

const server = await startServer({dir: site});
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch(launchOptions());
const times = [];
for (let i = 0; i < runs; ++i) {
  const context = await browser.newContext({viewport: {width: 360, height: 640}, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.vexaFirstFrame !== undefined, null, {timeout: 60000});
  times.push(await page.evaluate(() => window.vexaFirstFrame));
  await context.close();
}
await browser.close();
server.close();
console.log(`first frame after navigation: median ${median(times).toFixed(0)} ms of ${runs} cold loads ` +
            `(${times.map((t) => t.toFixed(0)).join(', ')}) (target <= 2000 ms)`);
