// How far the browser's build drifts from the native one over whole levels: the steering bot plays
// levels A-B natively with --record, each replay plays in the browser to its end, and the ends are
// compared (status, crowd, gems, clock, the state hash, and the first second whose state differs).
//   node web/replay-drift.mjs [--levels A-B] [--seed S]   (after building the release and web presets)
import {phonePage, startSite, until} from './tests/harness.mjs';
import {drift, recordNative, recordedEnd, serveReplays} from './tests/replays.mjs';

const args = process.argv.slice(2);
if (args.includes('--help') || args.includes('-h')) {
  console.log('usage: node web/replay-drift.mjs [--levels A-B] [--seed S]\n' +
              '  records levels A-B (default 1-30) natively on seed S (default 1), plays each replay in\n' +
              '  the browser build and prints how its end differs from the recorded one');
  process.exit(0);
}
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const levels = option('--levels', '1-30'), seed = Number(option('--seed', '1'));

const files = recordNative(levels, seed);
const s = await startSite();
const p = await phonePage(s.browser, s.base);
serveReplays(s.server, files);
const rows = [];
try {
  for (const name of Object.keys(files)) {
    await p.page.goto(`${s.base}/?replay=/replays/${name}&speed=0&force`);
    const state = await until(name, () => p.page.evaluate(() => window.vexaReplayRefused || (window.vexaReplayState?.done && window.vexaReplayState)), 120000);
    if (typeof state !== 'object') throw new Error(`${name} refused: ${state}`);
    const recorded = recordedEnd(files[name]);
    rows.push({name, frames: recorded.f, divergedAt: state.divergedAt, ...drift({...recorded, frame: recorded.f}, state.end)});
  }
} finally {
  await p.context.close();
  await s.close();
}
console.log('replay                            frames  diverged  status  crowd  gems  clock     hash');
for (const r of rows)
  console.log(`${r.name.padEnd(34)}${String(r.frames).padStart(6)}  ${String(r.divergedAt ?? '-').padStart(8)}  ` +
              `${(r.status ? 'same' : 'DIFF').padStart(6)}  ${String(r.crowd).padStart(5)}  ${String(r.gems).padStart(4)}  ` +
              `${r.clock.toFixed(3).padStart(7)}  ${r.hash ? 'same' : 'diff'}`);
const n = rows.length, count = (f) => rows.filter(f).length, most = (f) => Math.max(...rows.map(f));
console.log(`\n${n} replays: ${count((r) => r.hash && r.divergedAt === null)} exact, ${count((r) => r.status)} same status, ` +
            `${count((r) => r.crowd === 0)} same crowd; largest drift: crowd ${most((r) => Math.abs(r.crowd))}, ` +
            `gems ${most((r) => Math.abs(r.gems))}, clock ${most((r) => Math.abs(r.clock)).toFixed(3)} s, frames ${most((r) => Math.abs(r.frame))}`);
