// The last step of the web build: the page files copied into the site with every game file's
// content hash filled in (so the page asks for versioned URLs a browser may keep for good), the
// scripts minified, the string tables of the languages other than English as files of their own, then a
// gzip and a brotli copy beside each file worth compressing, which web/serve.mjs sends as they are.
//   node web/build-site.mjs --site DIR PAGE_FILE...
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

let minify;
try {
  ({minify_sync: minify} = await import('terser'));
} catch {
  console.error('build-site: terser is missing: run npm ci --no-audit --no-fund (or scripts/setup) first');
  process.exit(1);
}

// The files the page loads by a versioned URL (the vexa-replay ones only to watch a replay); and the faces of the CJK languages, fetched by the
// game when one of them is chosen.
export const VERSIONED = ['vexa.js', 'vexa.wasm', 'vexa.data', 'vexa-replay.js', 'vexa-replay.wasm', 'vexa-replay.data'];
export const GLYPHS = /^glyphs-[A-Za-z-]+\.otf$/;
// The string table of every language but English (which the game carries), fetched when chosen.
export const STRINGS_FILE = /^strings-[A-Za-z-]+\.json$/;
// Where a page file takes the versions: this text is replaced by a JSON object (name -> hash).
export const VERSIONS_MARK = '{/*versions*/}';
// Where a page file takes its own words: replaced by a JSON object (English -> the "page" group of
// its string table); the other languages' come with their fetched table.
export const TEXTS_MARK = '{/*texts*/}';
export const STRINGS = new URL('../data/strings/', import.meta.url);

export function pageTexts(dir = STRINGS) {
  const table = JSON.parse(fs.readFileSync(new URL('en.json', dir), 'utf8'));
  return {en: table.page && typeof table.page === 'object' ? table.page : {}};
}

// Each table but English into the site as strings-<code>.json, without the source's spacing.
export function writeStringFiles(site, dir = STRINGS) {
  const names = fs.readdirSync(dir).filter((n) => n.endsWith('.json') && n !== 'en.json').sort();
  for (const name of names) {
    const table = JSON.parse(fs.readFileSync(new URL(name, dir), 'utf8'));
    writeIfChanged(path.join(site, `strings-${name}`), Buffer.from(JSON.stringify(table)));
  }
  // A language no longer shipped leaves no file behind.
  for (const name of fs.readdirSync(site).filter((n) => STRINGS_FILE.test(n)))
    if (!names.includes(name.slice('strings-'.length))) fs.rmSync(path.join(site, name));
}

export const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.json', '.webmanifest', '.svg', '.otf']);

export function contentHash(file) {
  return crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex').slice(0, 16);
}

// The scripts a phone downloads to start go without spacing and long local names. Top-level names
// stay: the page and the game's vexa.js share them (Module, FS).
export const MINIFIED_MARK = '/*minified*/';
export function minifyScript(code) {
  return MINIFIED_MARK + minify(code, {compress: true, mangle: true}).code;
}
function minifyInlineScripts(html) {
  return html.replace(/<script>([\s\S]*?)<\/script>/g, (_, code) => `<script>${minifyScript(code)}</script>`);
}
// vexa.js as the linker wrote it, once: a minified one carries the mark.
function minifyGame(site) {
  const file = path.join(site, 'vexa.js');
  const code = fs.readFileSync(file, 'utf8');
  if (!code.startsWith(MINIFIED_MARK)) fs.writeFileSync(file, minifyScript(code));
}

function writeIfChanged(file, data) {
  if (fs.existsSync(file) && fs.readFileSync(file).equals(data)) return;
  fs.writeFileSync(file, data);
}

export function buildSite(site, pageFiles) {
  const versions = {};
  for (const name of VERSIONED) {
    const file = path.join(site, name);
    if (!fs.existsSync(file)) throw new Error(`${file} is missing: the game was not linked`);
  }
  minifyGame(site);
  for (const name of VERSIONED) versions[name] = contentHash(path.join(site, name));
  writeStringFiles(site);
  for (const name of fs.readdirSync(site).filter((n) => GLYPHS.test(n) || STRINGS_FILE.test(n)).sort())
    versions[name] = contentHash(path.join(site, name));
  for (const page of pageFiles) {
    let data = fs.readFileSync(page);
    const text = data.toString('utf8');
    let filled = text;
    if (filled.includes(VERSIONS_MARK)) filled = filled.split(VERSIONS_MARK).join(JSON.stringify(versions));
    if (filled.includes(TEXTS_MARK)) filled = filled.split(TEXTS_MARK).join(JSON.stringify(pageTexts()));
    if (page.endsWith('.js')) filled = minifyScript(filled);
    else if (page.endsWith('.html')) filled = minifyInlineScripts(filled);
    if (filled !== text) data = Buffer.from(filled);
    writeIfChanged(path.join(site, path.basename(page)), data);
  }
  const written = [];
  for (const name of fs.readdirSync(site).sort()) {
    const file = path.join(site, name);
    if (/\.(gz|br)$/.test(name)) {
      // A copy whose file is gone or no longer compressed.
      const source = file.slice(0, -3);
      if (!fs.existsSync(source) || !COMPRESSIBLE.has(path.extname(source))) fs.rmSync(file);
      continue;
    }
    if (!fs.statSync(file).isFile() || !COMPRESSIBLE.has(path.extname(name))) continue;
    const data = fs.readFileSync(file);
    const copies = {
      gz: () => zlib.gzipSync(data, {level: 9}),
      br: () => zlib.brotliCompressSync(data, {params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length,
      }}),
    };
    for (const [ext, make] of Object.entries(copies)) {
      const copy = `${file}.${ext}`;
      // Only redone when the file changed since its copy was made.
      if (fs.existsSync(copy) && fs.statSync(copy).mtimeMs >= fs.statSync(file).mtimeMs) continue;
      const packed = make();
      if (packed.length < data.length) {
        fs.writeFileSync(copy, packed);
        written.push(path.basename(copy));
      } else if (fs.existsSync(copy)) {
        fs.rmSync(copy);
      }
    }
  }
  return {versions, written};
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const args = process.argv.slice(2);
  if (args.includes('--help') || args.includes('-h') || args[0] !== '--site' || args.length < 2) {
    console.log('usage: node web/build-site.mjs --site DIR PAGE_FILE...\n' +
                '  copies the page files into DIR with the game files\' hashes filled in and their scripts\n' +
                '  minified, writes each string table but English as strings-<code>.json, then writes a\n' +
                '  .gz and a .br copy beside every compressible file of DIR');
    process.exit(args.includes('--help') || args.includes('-h') ? 0 : 2);
  }
  try {
    buildSite(args[1], args.slice(2));
  } catch (e) {
    console.error(`build-site: ${e.message}`);
    process.exit(1);
  }
}
