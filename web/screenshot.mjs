// A picture of the web build in headless Chromium, phone-sized:
//   node web/screenshot.mjs OUT.png [--size WxH] [--play SECONDS [--settings]] [--replay FILE [--frame F]] [--no-webgl2] [--loading] [--site DIR]
// --size is the page's size in CSS pixels (default 360x720; 800x360 shows a phone held sideways).
// With --play the level is started with a tap on the road and runs that many game seconds (with
// --settings on to its end, then the settings screen with the attempt to save);
// --no-webgl2 shows the page of a browser without WebGL2; --loading the loading screen (the wasm
// held back for a while); --replay watches a replay file (at 4x) until frame F (default 600).
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

import {startServer} from './serve.mjs';
import {launchOptions} from './tests/chromium.mjs';

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const out = args.find((a, i) => !a.startsWith('--') && (i === 0 || !['--play', '--site', '--size', '--replay', '--frame'].includes(args[i - 1])));
const size = /^(\d+)x(\d+)$/.exec(opt('--size', '360x720'));
if (!out || !size || args.includes('--help')) {
  console.log('usage: node web/screenshot.mjs OUT.png [--size WxH] [--play SECONDS [--settings]] [--replay FILE [--frame F]] [--no-webgl2] [--loading] [--site DIR]');
  process.exit(out && size ? 0 : 2);
}
const viewport = {width: Number(size[1]), height: Number(size[2])};
const here = path.dirname(fileURLToPath(import.meta.url));
const site = opt('--site', path.join(here, '../build/web/site'));
const play = Number(opt('--play', '0'));

const server = await startServer({dir: site});
const browser = await chromium.launch(launchOptions());
const context = await browser.newContext({viewport, deviceScaleFactor: 1.5, isMobile: true, hasTouch: true});
const page = await context.newPage();
const noWebgl2 = args.includes('--no-webgl2');
if (noWebgl2) {
  await page.addInitScript(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
    };
  });
}
const loading = args.includes('--loading');
if (loading) await page.route('**/vexa.wasm', (route) => setTimeout(() => route.continue(), 4000));
const replay = opt('--replay', '');
if (replay) server.extraFiles['/replays/shown.replay.gz'] = fs.readFileSync(replay);
await page.goto(`http://127.0.0.1:${server.address().port}/?automation&seed=3${replay ? '&replay=/replays/shown.replay.gz&speed=4&force' : ''}`);
if (loading) await page.waitForTimeout(1500);
else if (!noWebgl2) await page.waitForFunction(() => window.vexaFirstFrame !== undefined, null, {timeout: 60000});
if (play > 0 && !noWebgl2 && !loading) {
  await page.touchscreen.tap(viewport.width / 2, viewport.height * 0.8);  // low on the road, above the banner
  await page.evaluate((s) => window.vexa.command({cmd: 'step', seconds: s}), play);
  if (args.includes('--settings')) {
    const command = (cmd) => page.evaluate((c) => window.vexa.command(c), cmd);
    await command({cmd: 'run_until', status: ['Win', 'Lose']});
    await command({cmd: 'step', seconds: 3});
    await command({cmd: 'press_widget', name: 'TakeGemButton'});
    await command({cmd: 'run_until', status: 'Waiting'});
    await command({cmd: 'step', seconds: 1});
    await command({cmd: 'press_widget', name: 'SettingsButton'});
  }
}
if (replay) {
  const frame = Number(opt('--frame', '600'));
  await page.waitForFunction((f) => window.vexaReplayRefused || window.vexaReplayState?.frame >= f || window.vexaReplayState?.done,
                             frame, {timeout: 120000});
}
await page.waitForTimeout(300);
await page.screenshot({path: out});
await browser.close();
server.close();
console.log(`wrote ${out}`);
