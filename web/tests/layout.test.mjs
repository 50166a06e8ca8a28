// The page on phones held either way: upright the game fills the screen with targets a finger
// can hit; held sideways a cover asks for the phone to be turned, and a run in progress pauses.
// A desktop window of any shape keeps the centred portrait view.
//   node --test web/tests/   (after building the web preset; VEXA_SITE overrides the site folder)
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';

import {startSite, phonePage, attach, until} from './harness.mjs';

let site;

before(async () => {
  site = await startSite();
});

after(async () => {
  await site?.close();
});

const upright = {width: 360, height: 800};
const sideways = {width: 800, height: 360};

// What the middle of the page shows, and whether the turn cover is up and fills the page.
const looks = (page) => page.evaluate(() => {
  const turn = document.getElementById('turn');
  const r = turn.getBoundingClientRect();
  const middle = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
  return {
    cover: getComputedStyle(turn).display !== 'none',
    fills: r.width === innerWidth && r.height === innerHeight,
    middle: middle === turn || turn.contains(middle) ? 'turn' : middle?.id,
    canvasWidth: document.getElementById('canvas').getBoundingClientRect().width,
  };
});

test('a phone held sideways is asked to turn; held upright it plays', {timeout: 120000}, async () => {
  const phone = await phonePage(site.browser, site.base, {viewport: sideways, deviceScaleFactor: 3});
  await phone.open();
  let seen = await looks(phone.page);
  assert.ok(seen.cover && seen.fills, `no turn cover at 800x360: ${JSON.stringify(seen)}`);
  assert.equal(seen.middle, 'turn');
  await phone.page.setViewportSize(upright);
  seen = await looks(phone.page);
  assert.equal(seen.cover, false);
  assert.equal(seen.middle, 'canvas');
  assert.equal(seen.canvasWidth, 360);
  assert.deepEqual(phone.problems, []);
  await phone.context.close();
});

test('a desktop window of landscape shape keeps the centred portrait view', {timeout: 120000}, async () => {
  const context = await site.browser.newContext({viewport: sideways});
  const desk = await attach(context, await context.newPage(), site.base);
  await desk.open();
  const seen = await looks(desk.page);
  assert.equal(seen.cover, false);
  assert.equal(seen.middle, 'canvas');
  assert.ok(Math.abs(seen.canvasWidth - 360 * 0.5625) < 1, `canvas ${seen.canvasWidth} wide`);
  await context.close();
});

test('turned sideways mid-run the run pauses, and upright the player resumes it', {timeout: 120000}, async () => {
  const phone = await phonePage(site.browser, site.base, {viewport: upright, deviceScaleFactor: 3});
  await phone.open();
  await phone.tap(0.5, 0.15);  // low on the road: the level starts
  await until('the run to start', async () => (await phone.state()).status === 'Playing');
  await phone.page.setViewportSize(sideways);
  await until('the pause screen', async () => (await phone.command({cmd: 'widgets'})).widgets.includes('ResumeButton'));
  const paused = (await phone.state()).time.game;
  await phone.page.waitForTimeout(500);
  assert.equal((await phone.state()).time.game, paused, 'the game clock runs under the cover');
  await phone.page.setViewportSize(upright);
  const w = await phone.command({cmd: 'widgets'});
  assert.ok(w.widgets.includes('ResumeButton'), 'upright, the pause screen waits for the player');
  const [x, y] = w.at.ResumeButton;
  await phone.tap(x, y);
  await until('the run to go on', async () => (await phone.state()).time.game > paused);
  assert.deepEqual(phone.problems, []);
  await phone.context.close();
});

test('upright on a 360 px phone every target and text is big enough and on the screen', {timeout: 120000},
  async () => {
    const phone = await phonePage(site.browser, site.base, {viewport: upright, deviceScaleFactor: 3});
    await phone.open();
    await phone.command({cmd: 'step', seconds: 1});
    const w = await phone.command({cmd: 'widgets'});
    // The game draws at up to the device's pixel ratio (less on a slow phone): CSS px = px / ratio.
    const px = await phone.page.evaluate(() => {
      const c = document.getElementById('canvas');
      return {x: c.width, y: c.height, ratio: c.width / c.getBoundingClientRect().width};
    });
    assert.ok(w.texts.length > 5, JSON.stringify(w));
    for (const [name, [x0, y0, x1, y1]] of Object.entries(w.rects)) {
      const css = [(x1 - x0) * px.x / px.ratio, (y1 - y0) * px.y / px.ratio];
      assert.ok(css[0] >= 48 && css[1] >= 48, `${name} is ${css.join(' x ')} CSS px`);
    }
    for (const t of w.texts) {
      assert.ok(t.height / px.ratio >= 12 - 0.01, `${t.name} '${t.text}' is ${t.height / px.ratio} CSS px high`);
      const [x0, y0, x1, y1] = t.rect;
      assert.ok(x0 >= 0 && y0 >= 0 && x1 <= 1 && y1 <= 1, `${t.name} '${t.text}' is cut by the edge`);
    }
    // Measured with the face the page draws: the caption's glyphs, not its box.
    const caption = w.texts.find((t) => t.name === 'LevelCaption');
    assert.ok(caption && (caption.rect[2] - caption.rect[0]) * 360 < 40 - 1, JSON.stringify(caption));
    await phone.context.close();
  });
