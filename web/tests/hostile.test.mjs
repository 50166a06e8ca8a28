// Automation lines made to hurt, sent through window.vexa.command: each gets exactly one reply.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {phonePage, startSite} from './harness.mjs';

let site;
let phone;

before(async () => {
  site = await startSite();
  phone = await phonePage(site.browser, site.base);
  await phone.open();
});

after(async () => {
  await site.close();
});

const send = (line) => phone.page.evaluate((l) => window.vexa.command(l), line);
const nested = (n) => '['.repeat(n) + ']'.repeat(n);

test('over-deep, over-long and trailing bytes are error replies, and the page goes on', {timeout: 120000}, async () => {
  const cases = [
    // 5,000 levels once threw "Maximum call stack size exceeded" out of command, with no reply.
    [`{"cmd":"state","id":${nested(5000)}}`, 'nested deeper than 64 levels'],
    [`{"cmd":"remote_config","values":{"rc_msc":${nested(100000)}}}`, 'nested deeper than 64 levels'],
    // The NUL once ended the line, and the rest was never seen.
    ['{"cmd":"state"}\u0000junk', 'bytes after the JSON'],
    // Larger than the stack the line used to be copied onto.
    [`{"cmd":"state","id":"${'x'.repeat(6 << 20)}"}`, 'longer than'],
  ];
  for (const [line, says] of cases) {
    const r = await send(line);
    assert.equal(r.ok, false, line.slice(0, 60));
    assert.match(r.error, new RegExp(says), line.slice(0, 60));
  }
  const echoed = await send(`{"cmd":"state","id":${nested(60)}}`);
  assert.equal(echoed.ok, true);
  assert.equal(JSON.stringify(echoed.id), nested(60));
  assert.equal((await phone.state()).status, 'Waiting');
  assert.deepEqual(phone.problems, []);
});
