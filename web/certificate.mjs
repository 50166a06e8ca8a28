// The certificate `web/serve.mjs --https` serves with, made with openssl at first use and kept in
// the user's cache folder: a local certificate authority (made once; a phone trusts it once
// installed) and a server certificate it signs for this machine's addresses (made again when they
// change or it nears its end).
import {execFileSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export function defaultCertFolder() {
  const cache = process.env.XDG_CACHE_HOME || path.join(os.homedir(), '.cache');
  return path.join(cache, 'vexa', 'https');
}

function openssl(args, cwd) {
  try {
    execFileSync('openssl', args, {cwd, stdio: ['ignore', 'pipe', 'pipe']});
  } catch (e) {
    if (e.code === 'ENOENT') throw new Error('openssl is not installed (Debian: apt-get install openssl)');
    throw new Error(`openssl ${args[0]} failed: ${String(e.stderr || e.message).trim().split('\n').pop()}`);
  }
}

const EC = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];

// Whether `cert` is still good for `days` more days.
function lastsFor(cert, days) {
  const end = new crypto.X509Certificate(fs.readFileSync(cert)).validTo;
  return Date.parse(end) - Date.now() > days * 86400e3;
}

// {key, cert, ca} as PEM text, `made` when the server certificate was made now.
export function ensureCertificate({folder = defaultCertFolder(), hosts = []} = {}) {
  const umask = process.umask(0o077);  // the keys are the user's alone from the start
  try {
    return makeOrReuse(folder, hosts);
  } finally {
    process.umask(umask);
  }
}

function makeOrReuse(folder, hosts) {
  fs.mkdirSync(folder, {recursive: true, mode: 0o700});
  const at = (name) => path.join(folder, name);
  const names = [...new Set(['127.0.0.1', 'localhost', ...hosts])];
  if (!fs.existsSync(at('ca.pem')) || !fs.existsSync(at('ca.key')) || !lastsFor(at('ca.pem'), 30)) {
    openssl(['req', '-x509', ...EC, '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '3650',
             '-subj', `/CN=Vexa local certificate authority (${os.hostname()})`,
             '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign'], folder);
    fs.rmSync(at('server.pem'), {force: true});
  }
  let covered = [];
  try {
    covered = JSON.parse(fs.readFileSync(at('server.hosts'), 'utf8'));
  } catch {}
  let made = false;
  const fresh = fs.existsSync(at('server.pem')) && fs.existsSync(at('server.key')) && lastsFor(at('server.pem'), 30);
  if (!fresh || !names.every((n) => covered.includes(n))) {
    const alt = names.map((n) => (/^[\d.]+$|:/.test(n) ? `IP:${n}` : `DNS:${n}`)).join(',');
    fs.writeFileSync(at('server.ext'), `subjectAltName=${alt}\nbasicConstraints=CA:FALSE\n` +
                     'keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n');
    openssl(['req', '-new', ...EC, '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=Vexa on this machine'], folder);
    // Browsers take a server certificate of at most 397 days.
    openssl(['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
             '-out', 'server.pem', '-days', '397', '-extfile', 'server.ext'], folder);
    fs.writeFileSync(at('server.hosts'), JSON.stringify(names));
    fs.rmSync(at('server.csr'), {force: true});
    made = true;
  }
  return {
    key: fs.readFileSync(at('server.key'), 'utf8'),
    cert: fs.readFileSync(at('server.pem'), 'utf8'),
    ca: fs.readFileSync(at('ca.pem'), 'utf8'),
    folder,
    made,
  };
}
