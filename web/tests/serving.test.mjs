// How web/serve.mjs serves the built site: the precompressed copies, the cache headers, a load
// with nothing missing, a clear word when the port is taken, and HTTPS with the certificate it
// makes, trusted by a browser that takes its authority.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

import {startSite, phonePage, site} from './harness.mjs';
import {chromiumArgs, findChromium} from './chromium.mjs';

const serveScript = path.join(path.dirname(fileURLToPath(import.meta.url)), '../serve.mjs');

let s;
before(async () => {
  s = await startSite();
});
after(async () => {
  await s?.close();
});

function get(url, headers = {}, agent = http) {
  return new Promise((resolve, reject) => {
    agent.get(url, {headers}, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks)}));
    }).on('error', reject);
  });
}

const decode = {br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, undefined: (b) => b};

test('each file comes precompressed as the browser allows, with the right headers', async () => {
  // The versions the build filled into the page (its script is minified: found by its first key).
  const versions = JSON.parse(/\{"vexa\.js":[^}]*\}/.exec(fs.readFileSync(path.join(site, 'index.html'), 'utf8'))[0]);
  for (const name of ['vexa.js', 'vexa.wasm', 'vexa.data']) assert.match(versions[name] || '', /^[0-9a-f]{16}$/, name);
  const wasm = fs.readFileSync(path.join(site, 'vexa.wasm'));
  for (const [accept, encoding] of [
    ['gzip, deflate, br', 'br'],
    ['gzip', 'gzip'],
    ['br;q=0, gzip;q=0.5', 'gzip'],
    ['identity', undefined],
    ['', undefined],
  ]) {
    const r = await get(`${s.base}/vexa.wasm?v=${versions['vexa.wasm']}`, {'accept-encoding': accept});
    assert.equal(r.status, 200);
    assert.equal(r.headers['content-encoding'], encoding, `Accept-Encoding: ${accept}`);
    assert.equal(r.headers['content-type'], 'application/wasm');
    assert.equal(r.headers.vary, 'Accept-Encoding');
    assert.equal(Number(r.headers['content-length']), r.body.length);
    assert.ok(decode[encoding](r.body).equals(wasm), `the ${encoding || 'plain'} body is not the wasm`);
    assert.match(r.headers['cache-control'], /max-age=31536000.*immutable/, 'a versioned file is kept for good');
  }
  // What names no version is asked again every time, cheaply.
  for (const name of ['', 'index.html', 'sw.js', 'tuning.json', 'manifest.webmanifest', 'vexa.wasm']) {
    const r = await get(`${s.base}/${name}`, {'accept-encoding': 'br'});
    assert.equal(r.status, 200, name);
    assert.equal(r.headers['cache-control'], 'no-cache', name);
    assert.ok(r.headers.etag, name);
    const again = await get(`${s.base}/${name}`, {'accept-encoding': 'br', 'if-none-match': r.headers.etag});
    assert.equal(again.status, 304, name);
    assert.equal(again.body.length, 0);
  }
  const gz = await get(`${s.base}/index.html`, {'accept-encoding': 'gzip'});
  const br = await get(`${s.base}/index.html`, {'accept-encoding': 'br'});
  assert.notEqual(gz.headers.etag, br.headers.etag, 'two encodings share one entity tag');
  // Nothing outside the site, however the path is spelt.
  const raw = (p) => new Promise((resolve, reject) => {
    http.get({host: '127.0.0.1', port: new URL(s.base).port, path: p}, (res) => {
      res.resume();
      resolve(res.statusCode);
    }).on('error', reject);
  });
  for (const outside of ['/..%2f..%2fCMakePresets.json', '/%2e%2e/%2e%2e/CMakePresets.json', '/../../CMakePresets.json'])
    assert.equal(await raw(outside), 404, outside);
});

test('the site carries the shipped tuning, and a load asks for nothing it lacks', {timeout: 120000}, async () => {
  const p = await phonePage(s.browser, s.base);
  const answers = [];
  p.page.on('response', (r) => answers.push({url: new URL(r.url()).pathname + new URL(r.url()).search, status: r.status(),
                                             encoding: r.headers()['content-encoding']}));
  await p.open();
  assert.deepEqual(answers.filter((a) => a.status >= 400), []);
  const wasm = answers.find((a) => a.url.startsWith('/vexa.wasm'));
  assert.match(wasm.url, /\?v=[0-9a-f]{16}$/);
  assert.equal(wasm.encoding, 'br');
  assert.deepEqual(p.problems, []);
  const tuning = JSON.parse(fs.readFileSync(path.join(site, 'tuning.json'), 'utf8'));
  assert.equal(Object.keys(tuning).length, 18);
  assert.equal(tuning.rc_ts, '1.2');
  // The shipped values are taken over as a remote configuration: the built-in ones, unchanged.
  assert.equal((await p.command({cmd: 'get_pref', key: 'rc_msc'})).value, 10);
  await p.context.close();
});

// Runs web/serve.mjs; resolves with its exit code and output once it exits or prints its address.
const children = new Set();
after(() => {
  for (const c of children) c.kill();  // a test that failed half-way leaves none running
});

function serve(args, env = {}) {
  const child = spawn(process.execPath, [serveScript, '--dir', site, ...args], {env: {...process.env, ...env}});
  children.add(child);
  child.on('exit', () => children.delete(child));
  let out = '', err = '';
  child.stdout.on('data', (d) => (out += d));
  child.stderr.on('data', (d) => (err += d));
  const done = new Promise((resolve) => child.on('exit', (code) => resolve({code, out, err})));
  const listening = new Promise((resolve) => child.stdout.on('data', () => {
    const m = /at (https?:\/\/127\.0\.0\.1:\d+)\//.exec(out);
    if (m) resolve({url: m[1], out});
  }));
  return {child, done, listening};
}

test('a port already taken is said so plainly, and a bad port is refused', async () => {
  const holder = net.createServer();
  await new Promise((r) => holder.listen(0, '127.0.0.1', r));
  const port = holder.address().port;
  const r = await serve(['--port', String(port)]).done;
  holder.close();
  assert.equal(r.code, 1);
  assert.match(r.err, new RegExp(`port ${port} is already in use.*--port`));
  assert.doesNotMatch(r.err, /EADDRINUSE|at .*\.mjs/);
  for (const bad of ['80x', '70000', '-1']) {
    const b = await serve(['--port', bad]).done;
    assert.equal(b.code, 2, bad);
    assert.match(b.err, /not a port number/);
  }
});

test('--https makes a certificate once, and a browser that trusts it can install the game', {timeout: 120000}, async () => {
  const certs = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-certs-'));
  try {
    const first = serve(['--https', '--port', '0', '--cert-dir', certs]);
    const {url, out} = await first.listening;
    assert.match(out, /made a certificate/);
    const ca = fs.readFileSync(path.join(certs, 'ca.pem'), 'utf8');
    // Verified against the authority it made, for 127.0.0.1.
    const r = await get(`${url}/`, {}, {get: (u, o, cb) => https.get(u, {...o, ca}, cb)});
    assert.equal(r.status, 200);
    assert.match(r.body.toString(), /<title>Vexa<\/title>/);
    const served = await get(`${url}/vexa-ca.pem`, {}, {get: (u, o, cb) => https.get(u, {...o, ca}, cb)});
    assert.equal(served.body.toString(), ca, 'the authority a phone installs is not the one in use');

    // As a phone on the network: a name that is no secure origin by itself, so offline play and
    // installing rest on the certificate alone.
    const port = new URL(url).port;
    const spki = crypto.createHash('sha256')
      .update(new crypto.X509Certificate(fs.readFileSync(path.join(certs, 'server.pem'))).publicKey.export({type: 'spki', format: 'der'}))
      .digest('base64');
    const args = chromiumArgs().map((a) => (a.startsWith('--host-resolver-rules=')
      ? '--host-resolver-rules=MAP vexa.test 127.0.0.1, MAP * ~NOTFOUND' : a));
    const browser = await chromium.launch({executablePath: findChromium(), headless: true,
                                           args: [...args, `--ignore-certificate-errors-spki-list=${spki}`]});
    try {
      const page = await browser.newPage();
      await page.goto(`https://vexa.test:${port}/`);
      assert.equal(await page.evaluate(() => window.isSecureContext), true);
      const registered = await page.evaluate(() => navigator.serviceWorker.ready.then((r) => !!r.active));
      assert.ok(registered, 'no service worker: neither offline play nor installing');
    } finally {
      await browser.close();
    }
    first.child.kill();
    await first.done;

    // The next start reuses it.
    const second = serve(['--https', '--port', '0', '--cert-dir', certs]);
    const again = await second.listening;
    assert.doesNotMatch(again.out, /made a certificate/);
    second.child.kill();
    await second.done;
    assert.equal(fs.readFileSync(path.join(certs, 'ca.pem'), 'utf8'), ca);
  } finally {
    fs.rmSync(certs, {recursive: true, force: true});
  }
});
