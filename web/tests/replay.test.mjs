// Replays in the browser: a replay recorded by the native tools plays on the page to its end and
// ends as it did natively, within the drift the browser's maths allows; a file the page cannot play
// is refused with a message and the game goes on.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import zlib from 'node:zlib';

import {phonePage, startSite, until} from './harness.mjs';
import {drift, recordNative, recordedEnd, serveReplays, vexaSim} from './replays.mjs';

const native = fs.existsSync(vexaSim);
let s, files;
before(async () => {
  s = await startSite();
  if (native) files = recordNative('1-2', 1);
});
after(async () => {
  await s?.close();
});

async function drop(page, bytes) {
  await page.evaluate((data) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(data)], 'dropped.replay.gz'));
    document.dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true}));
  }, [...bytes]);
}

// The replay played at once (speed=0) to its end; the page's state of it.
async function playToEnd(p, name) {
  serveReplays(s.server, files);
  await p.page.goto(`${s.base}/?replay=/replays/${name}&speed=0&force`);
  return until(`the end of ${name}`, () => p.page.evaluate(() => window.vexaReplayRefused || (window.vexaReplayState?.done && window.vexaReplayState)), 60000);
}

test('a native replay plays in the browser to its end and ends the same way', {skip: !native && 'no native vexa-sim (build the release preset)'}, async () => {
  const p = await phonePage(s.browser, s.base);
  try {
    for (const name of Object.keys(files).slice(0, 2)) {
      const state = await playToEnd(p, name);
      assert.equal(typeof state, 'object', `refused: ${state}`);
      const recorded = recordedEnd(files[name]);
      assert.equal(state.frame, recorded.f, 'played to the recorded last frame');
      const d = drift({...recorded, frame: recorded.f}, state.end);
      assert.ok(d.status, `${name}: ${recorded.status} natively, ${state.end.status} here`);
      assert.ok(Math.abs(d.crowd) <= 3 && Math.abs(d.clock) <= 2, `${name}: drifted ${JSON.stringify(d)}`);
      assert.match(await p.page.textContent('#replay-bar'), new RegExp(`frame ${recorded.f} / ${recorded.f} · ${recorded.status}`));
    }
    // A recorded state changed at one second: the page names that frame as where it parted.
    const name = Object.keys(files)[0];
    const lines = zlib.gunzipSync(files[name]).toString('utf8').trim().split('\n');
    const at = lines.map((l, i) => [l, i]).filter(([l]) => /"hash"/.test(l) && !/"end"/.test(l))[1][1];
    const hashLine = JSON.parse(lines[at]);
    lines[at] = JSON.stringify({...hashLine, hash: '0123456789abcdef'});
    files['changed.replay.gz'] = zlib.gzipSync(lines.join('\n') + '\n');
    const changed = await playToEnd(p, 'changed.replay.gz');
    assert.equal(changed.divergedAt, hashLine.f);
    assert.deepEqual(p.problems, []);
  } finally {
    await p.context.close();
  }
});

test('a file the page cannot play is refused with a message, dropped or by address', async () => {
  const good = native ? Object.values(files)[0] : Buffer.from([0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
  const damaged = Buffer.from(good);
  damaged[Math.floor(damaged.length / 2)] ^= 0xff;
  const cases = {
    'damaged.gz': [damaged, /^the file is damaged/],
    'cut.gz': [good.subarray(0, good.length - 12), /^the file is damaged or cut short/],
    'text.gz': [Buffer.from('hello'), /^it is not a replay file/],
    'format.gz': [Buffer.from('{"replay":"vexa","format":99}\n'), /^replay format 99 is not supported/],
  };
  if (native) {
    const lines = zlib.gunzipSync(good).toString('utf8').split('\n');
    const header = JSON.parse(lines[0]);
    lines[0] = JSON.stringify({...header, game: '0.0 (elsewhere)'});
    cases['foreign.gz'] = [zlib.gzipSync(lines.join('\n')),
      /recorded by Vexa 0\.0 \(elsewhere\), this is Vexa .*; adding &force to the address plays it anyway/];
  }
  const p = await phonePage(s.browser, s.base);
  try {
    const bytes = Object.fromEntries(Object.entries(cases).map(([k, [b]]) => [k, b]));
    serveReplays(s.server, bytes);
    await p.page.goto(`${s.base}/?automation&replay=${encodeURIComponent('http://example.invalid/x.replay.gz')}`);
    const refusal = () => until('a refusal', () => p.page.evaluate(() => window.vexaReplayRefused).catch(() => undefined), 30000);
    assert.match(await refusal(), /on another site .*only replays from this site/);
    for (const [name, [, message]] of Object.entries(cases)) {
      await p.page.evaluate(() => { window.vexaReplayRefused = undefined; });
      await p.page.evaluate((n) => window.vexaReplayPage.fromUrl(`/replays/${n}`), name);
      assert.match(await refusal(), message, name);
      assert.match(await p.page.textContent('#replay-bar'), /This replay cannot be played/);
    }
    // Dropped on the game's page: it opens again with the player and refuses it the same way; the
    // game still answers.
    await p.page.goto(`${s.base}/?automation`);
    await p.page.waitForFunction(() => window.vexaFirstFrame !== undefined, null, {timeout: 60000});
    await drop(p.page, damaged);
    assert.match(await refusal(), /damaged/);
    assert.ok(p.page.url().includes('dropped'), p.page.url());
    assert.equal((await p.command({cmd: 'state'})).ok, true);
  } finally {
    await p.context.close();
  }
});
