// Native replays for the browser's replay player: recorded by the release build's vexa-sim, read
// back here, and served to the page from this site's own address.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const vexaSim = process.env.VEXA_SIM || path.join(here, '../../build/release/apps/vexa-sim');

// levelL-seedS-attemptA.replay.gz -> bytes, for the levels played by the steering bot.
export function recordNative(levels, seed) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-replays-'));
  try {
    execFileSync(vexaSim, ['play', '--levels', levels, '--seed', String(seed), '--attempts', '1', '--record', dir],
                 {stdio: ['ignore', 'ignore', 'inherit']});
    const files = {};
    for (const name of fs.readdirSync(dir).sort()) files[name] = fs.readFileSync(path.join(dir, name));
    return files;
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// The end line the file recorded.
export function recordedEnd(gz) {
  const lines = zlib.gunzipSync(gz).toString('utf8').trim().split('\n');
  return JSON.parse(lines.at(-1)).end;
}

// Serves `files` (name -> bytes) at /replays/NAME on the site's own server.
export function serveReplays(server, files) {
  for (const [name, body] of Object.entries(files)) server.extraFiles[`/replays/${name}`] = body;
}

// How far the browser's end is from the recorded one.
export function drift(recorded, played) {
  return {
    status: recorded.status === played.status,
    frame: played.frame - recorded.frame,
    crowd: played.crowd - recorded.crowd,
    gems: played.gems - recorded.gems,
    clock: played.clock - recorded.clock,
    hash: recorded.hash === played.hash,
  };
}
