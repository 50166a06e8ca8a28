// The browser's language: ?lang=CODE, else navigator.languages matched to the nearest shipped
// language; the game's texts and the page's own words follow it, and a CJK language brings its
// glyphs without being asked.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import {phonePage, startSite, until} from './harness.mjs';

const table = (code) => JSON.parse(fs.readFileSync(new URL(`../../data/strings/${code}.json`, import.meta.url), 'utf8'));

let s;
before(async () => {
  s = await startSite();
});
after(async () => {
  await s?.close();
});

async function shown(p) {
  const texts = (await p.command({cmd: 'widgets'})).texts;
  const page = await p.page.evaluate(() => ({
    lang: document.documentElement.lang,
    turn: document.getElementById('turn-title').textContent,
  }));
  return {texts, page, byId: (id) => texts.find((t) => t.id === id)?.text};
}

test('?lang chooses the language of the game and of the page, and a CJK one brings its glyphs', {timeout: 120000}, async () => {
  const p = await phonePage(s.browser, s.base, {locale: 'fr-FR'});
  try {
    await p.open('?automation&seed=3&lang=ja');
    const ja = table('ja');
    const now = await shown(p);
    assert.equal(now.byId('home.tap_to_play'), ja.home.tap_to_play);
    assert.deepEqual(now.page, {lang: 'ja', turn: ja.page.turn_title});
    const glyphs = await until('the Japanese glyphs', () => p.page.evaluate(() => Module.vexaGlyphs?.script === 'ja'));
    assert.ok(glyphs);
    assert.deepEqual(p.problems, []);
  } finally {
    await p.context.close();
  }
});

test('navigator.languages picks the nearest, and the settings button moves on and keeps it', {timeout: 120000}, async () => {
  const p = await phonePage(s.browser, s.base, {locale: 'pt-PT'});
  try {
    await p.open();
    const before = await shown(p);
    assert.equal(before.byId('home.tap_to_play'), table('pt-BR').home.tap_to_play);
    assert.equal(before.page.lang, 'pt-BR');
    for (const name of ['SettingsButton', 'LanguageButton']) {
      const r = await p.command({cmd: 'press_widget', name});
      assert.equal(r.ok, true, JSON.stringify(r));
    }
    await p.command({cmd: 'step', frames: 2});
    const fr = table('fr');
    const after = await shown(p);
    assert.equal(after.byId('language.name'), fr.language.name);
    // The page hears of it on its next frame.
    await until('the page in French', () => p.page.evaluate(() => document.documentElement.lang === 'fr'));
    assert.deepEqual((await shown(p)).page, {lang: 'fr', turn: fr.page.turn_title});
    const kept = await until('the choice in the profile', async () => (await p.storedPrefs())?.entries?.Language);
    assert.deepEqual(kept, {kind: 'string', value: 'fr'});
  } finally {
    await p.context.close();
  }
});
