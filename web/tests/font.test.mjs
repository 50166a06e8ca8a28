// The UI font the site packs is cut down to the characters the game can draw. The game's font
// names at start-up any of those characters the face lacks, and any character a text asks for that
// the atlas does not hold ("font: ..." warnings); a walk through the screens must meet neither.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';

import {startSite, phonePage, until} from './harness.mjs';

let s;
before(async () => {
  s = await startSite();
});
after(async () => {
  await s?.close();
});

test('every text of every screen is drawn with glyphs of the packed font', {timeout: 180000}, async () => {
  const p = await phonePage(s.browser, s.base);
  const fontWarnings = [];
  p.page.on('console', (m) => {
    if (/font:/.test(m.text())) fontWarnings.push(m.text());
  });
  await p.open();
  const packed = await p.page.evaluate(() => FS.stat('/data/DejaVuSans-Bold.ttf').size);
  assert.ok(packed < 64 * 1024, `the packed font is ${packed} bytes: not cut down`);

  // Each screen is drawn by the page's own frames once it is up.
  const show = async (...widgets) => {
    for (const name of widgets) {
      const r = await p.command({cmd: 'press_widget', name});
      assert.ok(r.ok, `${name}: ${r.error}`);
      await p.page.waitForTimeout(400);
    }
  };
  await p.command({cmd: 'set_pref', key: 'GemCount', value: 123456});
  await p.command({cmd: 'set_pref', key: 'PurpleBoxCount', value: 4321});
  await p.command({cmd: 'set_pref', key: 'CurrentGameLevel', value: 6});  // the shop is open from here
  await p.command({cmd: 'reset'});
  await p.page.waitForTimeout(400);
  await show('SettingsButton', 'SettingsCloseButton', 'ShopButton', 'CharButton7', 'ShopCloseButton');
  await p.command({cmd: 'advance_clock', seconds: 400});
  await p.page.waitForTimeout(1500);
  const w = await p.command({cmd: 'widgets'});
  if (w.widgets.includes('FreeGiftButton')) {
    await show('FreeGiftButton');
    await p.tap(0.5, 0.5);
    await p.page.waitForTimeout(2500);
    await p.tap(0.5, 0.5);
  }
  // A level with gates, bins and walls, paused once, to its end; then one lost.
  for (const level of [6, 22]) {
    await p.command({cmd: 'set_pref', key: 'CurrentGameLevel', value: level});
    await p.command({cmd: 'reset'});
    await p.page.waitForTimeout(300);
    await p.tap(0.5, 0.2);
    await until('the level to start', async () => (await p.state()).status === 'Playing');
    await p.page.waitForTimeout(1500);
    if (level === 6) await show('PauseButton', 'ResumeButton');
    const r = await p.command({cmd: 'run_until', status: ['Win', 'Lose'], timeout: 300});
    assert.ok(r.ok && r.reached, r.error);
    await p.page.waitForTimeout(3000);  // the game-over screen
  }
  assert.deepEqual(fontWarnings, []);
  assert.deepEqual(p.problems, []);
  await p.context.close();
});
