// The download a phone makes to start the game, and its limit: each file gzipped at level 9 (the
// figure the site's target is set in), summed, and when the sum is over the limit a message that
// says which files grew since the sizes the limit was set against.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

export const LIMIT_BYTES = 0.65 * 1024 * 1024;

// Gzipped sizes (bytes) when the limit was set, to tell what grew.
export const REFERENCE = {
  'icon.svg': 450,
  'index.html': 3417,
  'manifest.webmanifest': 263,
  'sw.js': 981,
  'tuning.json': 152,
  'vexa.data': 12353,
  'vexa.js': 59453,
  'vexa.wasm': 596257,
};

// The site's file for a path the browser asked for ('/' is the page), or null when the site has none.
export function siteFile(site, urlPath) {
  let rel;
  try {
    rel = decodeURIComponent(new URL(urlPath, 'http://x').pathname);
  } catch {
    return null;
  }
  if (rel.endsWith('/')) rel += 'index.html';
  const name = path.normalize(rel).replace(/^[/\\]+/, '');
  const file = path.join(site, name);
  return name && !name.startsWith('..') && fs.existsSync(file) && fs.statSync(file).isFile() ? name : null;
}

export function gzippedSizes(site, names) {
  const sizes = {};
  for (const name of [...new Set(names)].sort())
    sizes[name] = zlib.gzipSync(fs.readFileSync(path.join(site, name)), {level: 9}).length;
  return sizes;
}

const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;
// A change small enough to round to nothing in KiB is said in bytes.
const amount = (n) => (n < 1024 ? `${n} bytes` : kib(n));

// null within the limit; else what the download is, file by file, the ones that grew (or are new)
// first and by how much.
export function overLimit(sizes, limit = LIMIT_BYTES, reference = REFERENCE) {
  const total = Object.values(sizes).reduce((a, b) => a + b, 0);
  if (total <= limit) return null;
  const growth = (name) => sizes[name] - (reference[name] ?? 0);
  const order = Object.keys(sizes).sort((a, b) => growth(b) - growth(a) || a.localeCompare(b));
  const rows = order.map((name) => {
    const was = reference[name];
    const change = was === undefined ? 'new' : growth(name) > 0 ? `grew ${amount(growth(name))} from ${kib(was)}` :
                   growth(name) < 0 ? `shrank ${amount(-growth(name))} from ${kib(was)}` : 'unchanged';
    return `  ${name.padEnd(22)} ${kib(sizes[name]).padStart(10)}  ${change}`;
  });
  const grew = order.filter((n) => growth(n) > 0);
  return `the download to start the game is ${(total / 1048576).toFixed(3)} MiB gzipped, over its ` +
         `${(limit / 1048576).toFixed(2)} MiB limit by ${kib(total - limit)}; ` +
         `${grew.length ? `grown: ${grew.join(', ')}` : 'no file grew'}\n${rows.join('\n')}`;
}
