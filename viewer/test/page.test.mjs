// The results page in a real browser: pages built from real kelmo runs are opened from disk in
// Debian's Chromium and checked for what an engineer relies on.
// Pages are built by the front end's own page builder, kelmo-page. Needs KELMO_BIN and KELMO_PAGE
// (default ../build/solver/kelmo and ../build/gui/kelmo-page); screenshots go to KELMO_ARTIFACTS
// (default ../build/artifacts).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const viewer = fileURLToPath(new URL('..', import.meta.url));
const repo = resolve(viewer, '..');
const kelmo = resolve(viewer, process.env.KELMO_BIN || '../build/solver/kelmo');
const kelmoPage = resolve(viewer, process.env.KELMO_PAGE || '../build/gui/kelmo-page');
const artifacts = resolve(viewer, process.env.KELMO_ARTIFACTS || '../build/artifacts');
const template = join(viewer, 'Vantrel_Antenna_Viewer.html');
const work = mkdtempSync(join(tmpdir(), 'vantrel-page-'));
let browser;

before(async () => {
  mkdirSync(artifacts, { recursive: true });
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--no-first-run', '--disable-sync'],
  });
});
after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

// The page of a results folder holding results.json, model.ant and log.txt.
function pageOf(dir) {
  execFileSync(kelmoPage, ['-t', template, dir, join(dir, 'model.ant')]);
  return join(dir, 'results.html');
}

// Runs kelmo on a model text in a folder of its own, as a front-end run does, and builds its page.
function runPage(name, modelText, args = ['-conv']) {
  const dir = join(work, name);
  mkdirSync(dir, { recursive: true });
  const model = join(dir, 'model.ant');
  writeFileSync(model, modelText);
  const log = execFileSync(kelmo, [model, '-o', dir, ...args]);
  writeFileSync(join(dir, 'log.txt'), log);
  const data = JSON.parse(readFileSync(join(dir, 'results.json'), 'utf8'));
  return { html: pageOf(dir), data, log: log.toString() };
}

const example = (f) => readFileSync(join(repo, 'examples', f), 'utf8');

// Opens a page from disk; every console error or uncaught exception fails the test.
async function open(html) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto('file://' + html);
  await page.waitForFunction(() => document.documentElement.dataset.ready === '1', null, { timeout: 15000 });
  // Let the resize observers draw once.
  await frames(page);
  return { page, errors };
}

// The 3D views are built when they come near the viewport: scroll there and wait for them.
async function show3d(page, id) {
  await page.locator('#' + id).scrollIntoViewIfNeeded();
  await page.waitForFunction((i) => document.getElementById(i).dataset.ready === '1', id, { timeout: 15000 });
  await frames(page);
}

// The 3D views redraw on the next animation frame after a change: wait for it to be drawn.
async function frames(page) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// Pixel statistics of a canvas: how much is drawn, in how many colours, and a fingerprint.
function canvasStats(page, selector) {
  return page.evaluate((sel) => {
    const c = document.querySelector(sel);
    if (!c || !c.width || !c.height) return { drawn: 0, colours: 0, hash: 0 };
    const t = document.createElement('canvas');
    t.width = c.width; t.height = c.height;
    const g = t.getContext('2d');
    g.drawImage(c, 0, 0);
    const px = g.getImageData(0, 0, t.width, t.height).data;
    let drawn = 0, hash = 0;
    const colours = new Set();
    for (let i = 0; i < px.length; i += 4) {
      if (px[i + 3] === 0 || (px[i] > 245 && px[i + 1] > 245 && px[i + 2] > 245)) continue;
      drawn++;
      colours.add((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | px[i + 2] >> 4);
      hash = (hash * 31 + px[i] * 7 + px[i + 1] * 3 + px[i + 2] + i) % 2147483647;
    }
    return { drawn: drawn / (px.length / 4), colours: colours.size, hash };
  }, selector);
}

// "31.20 + j0.22" or "31.20 − j5.10" back to numbers.
function parseZ(text) {
  const m = /(-?[\d.]+)\s*([+\u2212])\s*j([\d.]+)/.exec(text);
  assert.ok(m, `impedance text "${text}"`);
  return [+m[1], (m[2] === '+' ? 1 : -1) * +m[3]];
}

async function checkShownImpedance(page, data) {
  const [r, x] = parseZ(await page.textContent('#card-z .v'));
  assert.equal(r, +data.design.zr.toFixed(2));
  assert.equal(x, +data.design.zi.toFixed(2));
  const swr = parseFloat(await page.textContent('#card-swr .v'));
  assert.equal(swr, +data.design.swr.toFixed(2));
}

async function checkDrawn(page, selectors, minDrawn) {
  for (const sel of selectors) {
    const s = await canvasStats(page, sel);
    assert.ok(s.drawn > minDrawn && s.colours > 3, `${sel} is drawn (${JSON.stringify(s)})`);
  }
}

const CHARTS = ['#chart-z canvas', '#chart-swr canvas', '#chart-gain canvas', '#smith', '#cut-az', '#cut-el'];

test('free-space Yagi with a sweep: figures, charts, 3D views and polarisation', async () => {
  const { html, data } = runPage('yagi', example('yagi_3el.ant'));
  assert.ok(data.sweep.length > 2);
  const { page, errors } = await open(html);
  await checkShownImpedance(page, data);
  assert.equal(await page.textContent('#title'), data.title);
  assert.equal(await page.locator('#match tr').count(), 1 + data.match.length);
  await checkDrawn(page, CHARTS, 0.01);
  await show3d(page, 'view-pattern');
  await show3d(page, 'view-currents');
  await checkDrawn(page, ['#view-pattern canvas.gl'], 0.05);
  await checkDrawn(page, ['#view-currents canvas.gl'], 0.001);

  // Another polarisation reshapes and recolours the surface; back to total restores it.
  const total = await canvasStats(page, '#view-pattern canvas.gl');
  for (const pol of ['gv', 'gh', 'gr', 'gl']) {
    await page.selectOption('#pol', pol);
    await frames(page);
    const s = await canvasStats(page, '#view-pattern canvas.gl');
    assert.notEqual(s.hash, total.hash, `surface for ${pol} differs from the total`);
  }
  await page.selectOption('#pol', 'gt');
  await frames(page);
  assert.equal((await canvasStats(page, '#view-pattern canvas.gl')).hash, total.hash);

  // The phase view recolours the wires; the SWR chart redraws on a log scale.
  const mag = await canvasStats(page, '#view-currents canvas.gl');
  await page.selectOption('#cur-mode', 'phase');
  await frames(page);
  assert.notEqual((await canvasStats(page, '#view-currents canvas.gl')).hash, mag.hash);
  await page.check('#swr-log');
  await checkDrawn(page, ['#chart-swr canvas'], 0.01);

  await page.selectOption('#cur-mode', 'mag');
  await page.evaluate(() => window.scrollTo({ top: 0, behavior: 'instant' }));
  await page.screenshot({ path: join(artifacts, 'viewer-yagi.png'), fullPage: true });
  assert.deepEqual(errors, []);
  await page.close();
});

test('inverted V over real ground: half-space pattern and far-field power', async () => {
  const { html, data } = runPage('ground', example('inverted_v.ant'));
  assert.equal(data.ground, 'real ground');
  const { page, errors } = await open(html);
  await checkShownImpedance(page, data);
  const cardKeys = await page.locator('#cards .k').allTextContents();
  assert.ok(cardKeys.some((k) => /far-field power/i.test(k)), cardKeys.join('|'));
  await checkDrawn(page, CHARTS, 0.01);
  await show3d(page, 'view-pattern');
  await show3d(page, 'view-currents');
  await checkDrawn(page, ['#view-pattern canvas.gl'], 0.05);
  await checkDrawn(page, ['#view-currents canvas.gl'], 0.001);
  assert.match(await page.textContent('#pattern-info'), new RegExp(`^${data.pattern.nth} `));
  await page.evaluate(() => window.scrollTo({ top: 0, behavior: 'instant' }));
  await page.screenshot({ path: join(artifacts, 'viewer-ground.png'), fullPage: true });
  assert.deepEqual(errors, []);
  await page.close();
});

test('closing script tags and comment openings stay text; a run without a sweep still charts', async () => {
  const nasty = 'Dipole </script><script>window.hacked=1</script> <!--<script> --> & "quoted"';
  const model = example('dipole.ant').replace(/^TITLE .*$/m, 'TITLE ' + nasty).replace(/^SWEEP .*\n/m, '') +
    '# </script><!--<script>\n';
  const { html, data, log } = runPage('nasty', model, []);
  assert.ok(log.includes('</script>'));
  const { page, errors } = await open(html);
  assert.equal(await page.evaluate(() => window.hacked), undefined);
  assert.equal(await page.textContent('#title'), nasty);
  assert.equal(await page.textContent('#input'), model);
  assert.equal(await page.textContent('#log'), log);
  await checkShownImpedance(page, data);
  assert.equal(data.sweep.length, 1);
  assert.ok(await page.isVisible('#sweep-note'));
  await checkDrawn(page, ['#smith', '#cut-az', '#cut-el'], 0.01);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a title typed in the Windows code page reads as typed in the summary, model and log', async () => {
  // The front end writes models in the ANSI code page, and the solver echoes the title's bytes
  // into its log: neither is UTF-8 as the page is.
  const title = 'Antenne für 20 m · 30° · 5 €';
  const model = example('dipole.ant').replace(/^TITLE .*$/m, 'TITLE ' + title);
  const bytes = Buffer.from(model.replace('€', '\x80'), 'latin1');
  assert.throws(() => new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  const { html } = runPage('cp1252', bytes, []);
  const { page, errors } = await open(html);
  assert.equal(await page.textContent('#title'), title);
  assert.equal(await page.textContent('#input'), model);
  assert.ok((await page.textContent('#log')).includes('Title       : ' + title + '\n'));
  assert.deepEqual(errors, []);
  await page.close();
});

test('the template opened without a run shows its empty state', async () => {
  const { page, errors } = await open(template);
  assert.ok(await page.isVisible('#sec-empty'));
  assert.ok(!(await page.isVisible('#sec-summary')));
  assert.deepEqual(errors, []);
  await page.close();
});

test('a damaged results file still shows the model and log', async () => {
  const dir = join(work, 'damaged');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'results.json'), '{"program":"Vantrel 1.1","title":"cut sh');
  writeFileSync(join(dir, 'model.ant'), 'FREQ 14');
  writeFileSync(join(dir, 'log.txt'), 'log text');
  const { page, errors } = await open(pageOf(dir));
  assert.ok(await page.isVisible('#sec-error'));
  assert.equal(await page.textContent('#log'), 'log text');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a 1000-segment model with a 2 x 5 degree pattern opens', async () => {
  // A 10-wavelength centre-fed wire in 1000 segments: the page must parse and draw it all.
  const model = 'TITLE 1000-segment long wire\nFREQ 300 MHz\nWIRE 0 0 -5 0 0 5 r=0.0002 seg=1000\nSOURCE 1 50\n';
  const { html, data } = runPage('big', model, ['-dth', '2', '-dph', '5']);
  assert.equal(data.mesh.nseg, 1000);
  assert.equal(data.pattern.nth * data.pattern.nph, 91 * 73);
  const { page, errors } = await open(html);
  const opened = await page.evaluate(() => performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd);
  const views = [];
  for (const id of ['view-pattern', 'view-currents']) {
    const t0 = Date.now();
    await show3d(page, id);
    views.push(Date.now() - t0);
  }
  await checkDrawn(page, ['#view-pattern canvas.gl'], 0.05);
  await checkDrawn(page, ['#view-currents canvas.gl'], 0.001);
  console.log(`# 1000-segment page: open with summary and charts ${opened.toFixed(0)} ms after navigation ` +
    `start; pattern view ${views[0]} ms and currents view ${views[1]} ms after scrolling to them`);
  assert.deepEqual(errors, []);
  await page.close();
});
