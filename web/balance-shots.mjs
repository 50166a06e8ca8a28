// Pictures of a balance report as a browser draws it, for docs/balancing.md:
//   node web/balance-shots.mjs REPORT.html PREFIX
// writes PREFIX-report.png (the top of the page: settings, targets, careers) and PREFIX-<chart>.png
// for each chart. The page is opened from the disk: it needs nothing from anywhere.
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {chromium} from 'playwright-core';

import {launchOptions} from './tests/chromium.mjs';

const [report, prefix] = process.argv.slice(2);
if (!report || !prefix || process.argv.includes('--help')) {
  console.log('usage: node web/balance-shots.mjs REPORT.html PREFIX');
  process.exit(report && prefix ? 0 : 2);
}
const browser = await chromium.launch(launchOptions());
const page = await browser.newPage({viewport: {width: 1040, height: 900}});
await page.goto(pathToFileURL(path.resolve(report)).href);
// The top: everything above the first chart.
const top = await page.locator('h2#win-rate').boundingBox();
await page.screenshot({path: `${prefix}-report.png`, clip: {x: 0, y: 0, width: 1040, height: Math.ceil(top.y)}, fullPage: true});
for (const figure of await page.locator('figure[data-chart]').all()) {
  const name = await figure.getAttribute('data-chart');
  await figure.screenshot({path: `${prefix}-${name}.png`});
}
await browser.close();
