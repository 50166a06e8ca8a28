// A static server for the web build: `node web/serve.mjs [--dir DIR] [--host H] [--port P]`.
// Listens on 127.0.0.1 unless told otherwise; port 0 picks a free one. Prints the URL(s).
// The browser tests import startServer; they may put extra files in server.extraFiles
// (path -> text), served before the folder's own.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

export function startServer({dir, host = '127.0.0.1', port = 0}) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const extra = server.extraFiles[rel];
    if (extra !== undefined) {
      res.writeHead(200, {'Content-Type': TYPES[path.extname(rel)] || 'application/octet-stream', 'Cache-Control': 'no-cache'});
      res.end(extra);
      return;
    }
    const file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
        return;
      }
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': 'no-cache',
      });
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(file).pipe(res);
    });
  });
  server.extraFiles = {};
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

function lanAddresses() {
  return Object.values(os.networkInterfaces()).flat()
    .filter((a) => a && a.family === 'IPv4' && !a.internal).map((a) => a.address);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const opt = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  if (args.includes('--help') || args.includes('-h')) {
    console.log('usage: node web/serve.mjs [--dir DIR] [--host HOST] [--port PORT]\n' +
                '  serves DIR (default build/web/site) on HOST (default 127.0.0.1; 0.0.0.0 for every\n' +
                '  interface, e.g. a phone on the same network) at PORT (default 8080; 0: a free one)');
    process.exit(0);
  }
  const dir = opt('--dir', 'build/web/site');
  const host = opt('--host', '127.0.0.1');
  const port = Number(opt('--port', '8080'));
  if (!fs.existsSync(path.join(dir, 'index.html'))) {
    console.error(`serve: no index.html in ${dir}; build the web preset first (scripts/web)`);
    process.exit(2);
  }
  startServer({dir, host, port}).then((server) => {
    const p = server.address().port;
    const hosts = host === '0.0.0.0' ? lanAddresses() : [host];
    for (const h of hosts) console.log(`serving ${dir} at http://${h}:${p}/`);
    if (host === '0.0.0.0') console.log(`on this machine: http://127.0.0.1:${p}/`);
  }, (e) => {
    console.error(`serve: ${e.message}`);
    process.exit(1);
  });
}
