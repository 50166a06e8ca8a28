// Sound in the page, heard through the browser's own audio objects: every audio context the page
// makes and every sound source it starts are noted from before the page's first script. Chromium
// runs with a phone's rule that audio waits for a gesture, and the gestures are real touches.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';

import {startSite, phonePage, until} from './harness.mjs';

let site;

before(async () => {
  site = await startSite(['--autoplay-policy=document-user-activation-required']);
});

after(async () => {
  await site?.close();
});

// A phone page whose audio contexts and source starts land in window.heard.
async function listeningPage() {
  const p = await phonePage(site.browser, site.base);
  await p.context.addInitScript(() => {
    const Real = window.AudioContext;
    const heard = (window.heard = {contexts: [], starts: 0});
    const Watched = function (...args) {
      const c = new Real(...args);
      heard.contexts.push(c);
      return c;
    };
    Watched.prototype = Real.prototype;
    window.AudioContext = Watched;
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...args) {
      heard.starts += 1;
      return start.apply(this, args);
    };
  });
  const running = () => p.page.evaluate(() => window.heard.contexts.filter((c) => c.state === 'running').length);
  const starts = () => p.page.evaluate(() => window.heard.starts);
  const states = () => p.page.evaluate(() => window.heard.contexts.map((c) => c.state).join(','));
  // Taps the named button where the game says it is.
  const tapWidget = async (name) => {
    const at = await until(`the ${name}`, async () => (await p.command({cmd: 'widgets'})).at?.[name]);
    await p.tap(at[0], at[1]);
  };
  const startLevel = async () => {
    await p.tap(0.5, 0.15);  // the road, in the start band, above the banner
    await until('the level to start', async () => (await p.state()).status === 'Playing');
  };
  return {...p, running, starts, states, tapWidget, startLevel};
}

test('the first touch starts the sound, a level plays it and SOUND off silences it', {timeout: 120000}, async () => {
  const p = await listeningPage();
  await p.open();
  await p.page.waitForTimeout(1000);
  assert.equal(await p.running(), 0, `audio running before any touch (${await p.states()})`);

  await p.tap(0.5, 0.6);  // above the start band: a touch that starts nothing
  await until('a running audio context', p.running, 2000);
  await until('the home screen music', async () => (await p.starts()) > 0, 3000);

  await p.startLevel();
  const atStart = await p.starts();
  await p.page.waitForTimeout(2000);
  const during = (await p.starts()) - atStart;
  assert.ok(during >= 5, `only ${during} sounds started in 2 s of play`);

  await p.tapWidget('PauseButton');
  await p.tapWidget('PauseSettingsButton');
  await p.tapWidget('SoundToggle');
  await until('SOUND off in the profile', async () => (await p.command({cmd: 'get_pref', key: 'SoundOn'})).value === 'False');
  await p.tapWidget('SettingsCloseButton');
  await p.tapWidget('ResumeButton');
  await until('the run going on', async () => (await p.state()).status === 'Playing' &&
    !(await p.command({cmd: 'widgets'})).widgets.includes('ResumeButton'));
  await p.page.waitForTimeout(300);  // anything already on its way
  const off = await p.starts();
  await p.page.waitForTimeout(2000);
  assert.equal((await p.state()).status, 'Playing', 'the level ended before the silence was heard');
  assert.equal((await p.starts()) - off, 0, 'sounds started with SOUND off');
  assert.deepEqual(p.problems, []);
  await p.context.close();
});

test('a hidden page holds its sound and gives it back when shown', {timeout: 120000}, async () => {
  const p = await listeningPage();
  await p.open();
  await p.tap(0.5, 0.6);
  await until('a running audio context', p.running, 2000);
  await p.startLevel();
  const visibility = (hidden) => p.page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);

  await visibility(true);
  await until('the audio held', async () => (await p.running()) === 0, 2000);
  const hidden = await p.starts();
  await p.page.waitForTimeout(1500);
  assert.equal((await p.starts()) - hidden, 0, 'sounds started while the page was hidden');

  await visibility(false);
  await until('the audio back', async () => (await p.running()) > 0, 2000);
  assert.deepEqual(p.problems, []);
  await p.context.close();
});
