// Frame time of the web build in headless Chromium (a benchmark, not a test): level 22 in play on
// a phone-sized page, the page's own frames timed by requestAnimationFrame, once per render scale.
//   node bench/web/frame_bench.mjs [--site DIR] [--size WxH] [--dpr R] [--seconds S] [--scales auto,1]
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

import {startServer} from '../../web/serve.mjs';
import {launchOptions} from '../../web/tests/chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
if (args.includes('--help') || args.includes('-h')) {
  console.log('usage: node bench/web/frame_bench.mjs [--site DIR] [--size WxH] [--dpr R] [--seconds S] [--scales LIST]\n' +
              '  median and 90th percentile of the page\'s frame intervals with level 22 in play, and the main\n' +
              '  thread\'s work per frame (all of it, and the scripts: the game\'s wasm), the game\'s frames per\n' +
              '  frame shown and the main thread\'s work per game second, for each\n' +
              '  render scale in LIST (default auto,1), on a WxH CSS-pixel page (default 412x915) at pixel ratio\n' +
              '  R (default 2.625), over S seconds (default 3) after the level has started');
  process.exit(0);
}
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const site = opt('--site', path.join(here, '../../build/web/site'));
const [width, height] = opt('--size', '412x915').split('x').map(Number);
const dpr = Number(opt('--dpr', '2.625'));
const seconds = Number(opt('--seconds', '3'));
const scales = opt('--scales', 'auto,1').split(',');
if (!(width > 0 && height > 0 && dpr > 0 && seconds > 0)) {
  console.error('frame_bench: --size wants WxH, --dpr and --seconds positive numbers');
  process.exit(2);
}
const percentile = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(p * s.length))];
};

const server = await startServer({dir: site});
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch(launchOptions());
try {
  for (const scale of scales) {
    const context = await browser.newContext({viewport: {width, height}, deviceScaleFactor: dpr, isMobile: true, hasTouch: true});
    const page = await context.newPage();
    await page.goto(`${base}/?automation&seed=1&renderScale=${encodeURIComponent(scale)}`);
    await page.waitForFunction(() => window.vexaFirstFrame !== undefined, null, {timeout: 60000});
    const command = (cmd) => page.evaluate((line) => window.vexa.command(line), JSON.stringify(cmd));
    await command({cmd: 'set_pref', key: 'CurrentGameLevel', value: 22});
    await command({cmd: 'set_pref', key: 'HealthLevel', value: 20});
    await command({cmd: 'reset'});
    await command({cmd: 'press', x: 0.5, y: 0.12});
    await command({cmd: 'step', frames: 1});
    await command({cmd: 'release'});
    // Into the run, then the page's own frames in real time.
    await command({cmd: 'step', seconds: 2.5});
    // The main thread's own work per frame (the game's frame, its GL calls, the page's scripts),
    // which the display's pace hides while it fits in a refresh.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const busy = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const clock = async () => (await command({cmd: 'state'})).state.time;
    const game0 = await clock();
    const before = await busy();
    const intervals = await page.evaluate((ms) => new Promise((resolve) => {
      const times = [];
      const tick = (t) => {
        times.push(t);
        if (t - times[0] < ms) requestAnimationFrame(tick);
        else resolve(times.slice(1).map((x, i) => x - times[i]));
      };
      requestAnimationFrame(tick);
    }), seconds * 1000);
    const after = await busy();
    const game1 = await clock();
    const perFrame = (name) => ((after[name] - before[name]) * 1000 / intervals.length).toFixed(2);
    // The game's frames for each one shown (its pace), and the main thread's work per game second.
    const gameFrames = (game1.frames - game0.frames) / intervals.length;
    const perGameSecond = ((after.TaskDuration - before.TaskDuration) * 1000 / (game1.game - game0.game)).toFixed(0);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return `${c.width}x${c.height}`;
    });
    console.log(`render scale ${scale.padEnd(5)} canvas ${canvas}: ${intervals.length} frames, median ` +
                `${percentile(intervals, 0.5).toFixed(1)} ms, 90th percentile ${percentile(intervals, 0.9).toFixed(1)} ms; ` +
                `main thread ${perFrame('TaskDuration')} ms a frame, scripts ${perFrame('ScriptDuration')} ms; ` +
                `${gameFrames.toFixed(2)} game frames a frame, main thread ${perGameSecond} ms a game second`);
    await context.close();
  }
} finally {
  await browser.close();
  server.closeAllConnections();
  server.close();
}
