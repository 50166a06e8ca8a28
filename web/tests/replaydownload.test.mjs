// The browser game records its attempts as the desktop game does: an attempt played by touch on the
// page is saved from the settings screen as a download, gzipped JSON lines that the native tool
// replays to the same end.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {phonePage, startSite, until} from './harness.mjs';
import {vexaSim} from './replays.mjs';

let s;
before(async () => {
  s = await startSite();
});
after(async () => {
  await s?.close();
});

test('an attempt played by touch is saved from the settings screen and replays natively to its end', {timeout: 180000}, async () => {
  const p = await phonePage(s.browser, s.base, {viewport: {width: 360, height: 800}});
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-download-'));
  try {
    await p.open('?automation&seed=3');
    // A widget pressed as a finger presses it, where the game draws it.
    const tapWidget = async (name) => {
      const at = await until(name, async () => (await p.command({cmd: 'widgets'})).at?.[name]);
      await p.tap(at[0], at[1]);
    };

    // The level starts with a tap on the road and is steered with a drag, each seen by the page's
    // own frames; then it is played out to its end.
    await p.tap(0.5, 0.12);
    await until('the run', async () => (await p.state()).status === 'Playing');
    const from = await p.toPage(0.5, 0.2);
    await p.touch('touchStart', [from]);
    for (let i = 1; i <= 8; ++i) {
      await p.touch('touchMove', [{x: from.x + 4 * i, y: from.y}]);
      await p.page.waitForTimeout(30);
    }
    await p.touch('touchEnd', []);
    const end = await p.command({cmd: 'run_until', status: ['Win', 'Lose'], timeout: 300});
    assert.equal(end.ok, true, end.error);

    // From the game-over screen to the home screen, and on to the settings screen's button.
    await tapWidget('TakeGemButton');
    await until('the home screen', async () => {
      const st = await p.state();
      if (st.status !== 'Waiting') await p.command({cmd: 'step', seconds: 0.5});
      return st.status === 'Waiting' && (await p.command({cmd: 'widgets'})).widgets.includes('SettingsButton');
    });
    await tapWidget('SettingsButton');
    const download = p.page.waitForEvent('download', {timeout: 30000});
    await tapWidget('SaveReplayButton');
    const file = await download;
    assert.match(file.suggestedFilename(), /^vexa-level-1-\d{8}-\d{6}\.replay\.gz$/);
    const saved = path.join(dir, file.suggestedFilename());
    await file.saveAs(saved);

    // Gzip around JSON lines: the header, the touches the page saw, the end.
    const lines = zlib.gunzipSync(fs.readFileSync(saved)).toString('utf8').trim().split('\n').map((l) => JSON.parse(l));
    assert.equal(lines[0].replay, 'vexa');
    assert.equal(lines[0].level, 1);
    assert.ok(lines.some((l) => l.e === 'press' && l.f > 0), 'the start tap is in the file');
    assert.ok(lines.filter((l) => l.e === 'move').length >= 2, 'the drag is in the file');
    assert.equal(lines.at(-1).end.status, end.status);

    if (fs.existsSync(vexaSim)) {
      // The two builds' version texts may differ (a -dirty tree), never what they play.
      const out = execFileSync(vexaSim, ['replay', saved, '--check', '--force'], {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
      assert.match(out, /^same/);
    }
    assert.deepEqual(p.problems, []);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
    await p.context.close();
  }
});
