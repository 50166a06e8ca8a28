// Debian's Chromium, found on PATH, with the flags that give it WebGL2 in software and keep it
// from reaching out to any network.
import {execFileSync} from 'node:child_process';

export function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
    } catch {}
  }
  throw new Error('no chromium on PATH; scripts/setup installs it');
}

export function chromiumArgs() {
  const args = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--disable-default-apps', '--metrics-recording-only',
    '--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

// Everything chromium.launch needs.
export function launchOptions() {
  return {executablePath: findChromium(), headless: true, args: chromiumArgs()};
}
