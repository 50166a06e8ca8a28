// A static server for the web build:
//   node web/serve.mjs [--dir DIR] [--host H] [--port P] [--https [--cert-dir DIR]]
// Listens on 127.0.0.1 unless told otherwise; port 0 picks a free one. Prints the URL(s).
// Sends the build's precompressed copies (FILE.br, FILE.gz) to browsers that take them; versioned
// URLs (?v=<hash>, which the page uses for the game's files) may be kept for good, everything else
// is revalidated. The browser tests import startServer; they may put extra files in
// server.extraFiles (path -> text), served before the folder's own.
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {ensureCertificate, defaultCertFolder} from './certificate.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.otf': 'font/otf',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.pem': 'application/x-pem-file',
};
// Precompressed copies, the better first.
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];
const FOR_GOOD = 'public, max-age=31536000, immutable';
const REVALIDATE = 'no-cache';

// The encodings a request's Accept-Encoding allows (q=0 refuses one).
export function acceptedEncodings(header) {
  const ok = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) ok.add(name);
  }
  return ok;
}

function statFile(file) {
  try {
    const st = fs.statSync(file);
    return st.isFile() ? st : null;
  } catch {
    return null;
  }
}

export function startServer({dir, host = '127.0.0.1', port = 0, tls = null}) {
  const root = path.resolve(dir);
  const handler = (req, res) => {
    let url, rel;
    try {
      url = new URL(req.url, 'http://x');
      rel = decodeURIComponent(url.pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, {Allow: 'GET, HEAD'}).end();
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const type = TYPES[path.extname(rel)] || 'application/octet-stream';
    const extra = server.extraFiles[rel];
    if (extra !== undefined) {
      res.writeHead(200, {'Content-Type': type, 'Cache-Control': REVALIDATE});
      res.end(extra);
      return;
    }
    const file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root + path.sep) || rel.includes('\0')) {
      res.writeHead(403).end();
      return;
    }
    const plain = statFile(file);
    if (!plain) {
      res.writeHead(404, {'Content-Type': 'text/plain; charset=utf-8'}).end('not found');
      return;
    }
    const headers = {
      'Content-Type': type,
      'Cache-Control': url.searchParams.has('v') ? FOR_GOOD : REVALIDATE,
      'X-Content-Type-Options': 'nosniff',
    };
    let sent = file, st = plain, tag = '';
    const accepted = acceptedEncodings(req.headers['accept-encoding']);
    for (const [name, ext] of ENCODINGS) {
      const copy = statFile(file + ext);
      if (copy) headers.Vary = 'Accept-Encoding';
      // A copy older than its file is left over from an earlier build.
      if (copy && sent === file && accepted.has(name) && copy.mtimeMs >= plain.mtimeMs) {
        sent = file + ext;
        st = copy;
        tag = `-${name}`;
        headers['Content-Encoding'] = name;
      }
    }
    const etag = `"${plain.size.toString(36)}-${Math.floor(plain.mtimeMs).toString(36)}${tag}"`;
    headers.ETag = etag;
    headers['Last-Modified'] = plain.mtime.toUTCString();
    const match = req.headers['if-none-match'];
    if (match && match.split(',').some((t) => t.trim() === etag || t.trim() === '*')) {
      delete headers['Content-Type'];
      res.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = st.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    const stream = fs.createReadStream(sent);
    stream.on('error', () => res.destroy());
    stream.pipe(res);
  };
  const server = tls ? https.createServer(tls, handler) : http.createServer(handler);
  server.extraFiles = {};
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve(server);
    });
  });
}

// What a failed listen means to someone starting the server.
export function listenProblem(e, host, port) {
  if (e.code === 'EADDRINUSE')
    return `port ${port} is already in use on ${host} (another scripts/web?); stop that server or pick another port with --port N`;
  if (e.code === 'EACCES')
    return `not allowed to listen on port ${port} (ports below 1024 need root); pick another port with --port N`;
  if (e.code === 'EADDRNOTAVAIL') return `${host} is not an address of this machine`;
  return e.message;
}

function lanAddresses() {
  return Object.values(os.networkInterfaces()).flat()
    .filter((a) => a && a.family === 'IPv4' && !a.internal).map((a) => a.address);
}

const USAGE = `usage: node web/serve.mjs [--dir DIR] [--host HOST] [--port PORT] [--https [--cert-dir DIR]]
  serves DIR (default build/web/site) on HOST (default 127.0.0.1; 0.0.0.0 for every interface,
  e.g. a phone on the same network) at PORT (default 8080; 0: a free one)
  --https     over HTTPS with a certificate made with openssl at first use; a phone that trusts
              its authority (served at /vexa-ca.pem) can install the game and play offline
  --cert-dir  where that certificate is kept (default ${defaultCertFolder()})`;

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const fail = (message, code = 2) => {
    console.error(`serve: ${message}`);
    process.exit(code);
  };
  const known = new Set(['--dir', '--host', '--port', '--cert-dir']);
  const opts = {};
  let secure = false;
  for (let i = 0; i < args.length; ++i) {
    const a = args[i];
    if (a === '--help' || a === '-h') {
      console.log(USAGE);
      process.exit(0);
    } else if (a === '--https') {
      secure = true;
    } else if (known.has(a)) {
      if (i + 1 >= args.length) fail(`${a} needs a value (see --help)`);
      opts[a] = args[++i];
    } else {
      fail(`unknown argument ${a} (see --help)`);
    }
  }
  const dir = opts['--dir'] || 'build/web/site';
  const host = opts['--host'] || '127.0.0.1';
  const portText = opts['--port'] || '8080';
  const port = Number(portText);
  if (!/^\d+$/.test(portText) || port > 65535) fail(`--port ${portText} is not a port number (0 to 65535)`);
  if (!fs.existsSync(path.join(dir, 'index.html'))) fail(`no index.html in ${dir}; build the web preset first (scripts/web)`);
  let tls = null, authority = null;
  const hosts = host === '0.0.0.0' ? lanAddresses() : [host];
  if (secure) {
    try {
      const cert = ensureCertificate({folder: opts['--cert-dir'] || defaultCertFolder(), hosts});
      tls = {key: cert.key, cert: cert.cert};
      authority = cert.ca;
      if (cert.made) console.log(`serve: made a certificate for ${hosts.join(', ')} in ${cert.folder}`);
    } catch (e) {
      fail(`no certificate for HTTPS: ${e.message}`, 1);
    }
  }
  startServer({dir, host, port, tls}).then((server) => {
    const p = server.address().port;
    const scheme = secure ? 'https' : 'http';
    if (secure) server.extraFiles['/vexa-ca.pem'] = authority;
    for (const h of hosts) console.log(`serving ${dir} at ${scheme}://${h}:${p}/`);
    if (host === '0.0.0.0') console.log(`on this machine: ${scheme}://127.0.0.1:${p}/`);
    if (secure)
      console.log(`a phone trusts it once it has installed ${scheme}://${hosts[0]}:${p}/vexa-ca.pem as a certificate authority`);
  }, (e) => fail(listenProblem(e, host, port), 1));
}
