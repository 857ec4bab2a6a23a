// End-to-end tests of the browser playground in Debian's Chromium, driven
// by playwright-core: the page built by ./run-web --build, served from
// this process on 127.0.0.1, against the converter vektops of the same
// tree. Prints what it measures; exits 1 on the first failed check.
//
//   node web/tests/playground_test.mjs --site build/web --vektops build/normal/vektops \
//     [--screenshot docs/playground.png]
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import { chromium } from 'playwright-core';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, arg, i, all) => {
    if (arg.startsWith('--')) pairs.push([arg.slice(2), all[i + 1]]);
    return pairs;
  }, []),
);
const site = path.resolve(args.site || 'build/web');
const vektops = path.resolve(args.vektops || 'build/normal/vektops');
const kEpoch = 1767139200; // 2025-12-31, the documents' creation date

// ---- the static server ------------------------------------------------------

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm',
};

function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(folder, name.endsWith('/') ? `${name}index.html` : name);
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- helpers --------------------------------------------------------------------

function chromiumPath() {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('chromium is not on PATH (Debian: apt-get install chromium)');
}

/** Runs vektops on `text` as playground.vek in a folder of its own; the folder. */
function runVektops(text, extra = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vek-web-'));
  fs.cpSync(path.resolve('examples/parts'), path.join(dir, 'parts'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'playground.vek'), text);
  execFileSync(vektops, ['playground.vek', ...extra], {
    cwd: dir, env: { ...process.env, SOURCE_DATE_EPOCH: String(kEpoch) }, stdio: 'pipe',
  });
  return dir;
}

async function sourceText(page) {
  return page.evaluate(() => document.getElementById('source').value);
}

/** Waits for the conversion of what the editor holds now. */
async function settled(page) {
  await page.waitForFunction(() => {
    const view = window.vek.editor;
    return document.getElementById('source').value === view.state.doc.toString();
  });
}

async function replaceText(page, text) {
  await page.click('.cm-content');
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  await page.keyboard.type(text);
  await settled(page);
}

/**
 * Runs in the browser: both SVG documents drawn by Chromium at two pixels a
 * point; the pixels whose grey differs by more than a quarter.
 */
async function comparePictures([a, b]) {
  const kWidth = 1190;
  const draw = (svg) => new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = kWidth;
      canvas.height = Math.round(kWidth * image.naturalHeight / image.naturalWidth);
      const cx = canvas.getContext('2d');
      cx.fillStyle = '#fff';
      cx.fillRect(0, 0, canvas.width, canvas.height);
      cx.drawImage(image, 0, 0, canvas.width, canvas.height);
      resolve(cx.getImageData(0, 0, canvas.width, canvas.height).data);
    };
    image.onerror = reject;
    image.src = `data:image/svg+xml;base64,${btoa(unescape(encodeURIComponent(svg)))}`;
  });
  const [p, q] = [await draw(a), await draw(b)];
  let differing = 0;
  let ink = 0;
  for (let i = 0; i < p.length; i += 4) {
    if (p[i] < 128) ink += 1;
    if (Math.abs(p[i] - q[i]) > 64 || Math.abs(p[i + 1] - q[i + 1]) > 64) differing += 1;
  }
  return { differing, ink, pixels: p.length / 4 };
}

const results = [];
async function check(name, body) {
  const started = Date.now();
  await body();
  results.push(name);
  console.log(`ok - ${name} (${Date.now() - started} ms)`);
}

// ---- the tests ----------------------------------------------------------------

const kDescription = [
  'VekFile', 'Level=3', 'Model=* Test square', 'Author=Tester', 'Date=20261231', 'EndOfHeader',
  'N 1', 'R 0 0 10 10', 'LV 0 0 10 10', 'TB Fold the square', 'TB along its diagonal.',
  'N 2', 'R 0 0 10 10', 'LM 0 10 10 0', 'TB Mountain fold now.', '',
].join('\n');
/** The line that LM stands on, after which the error goes. */
const kErrorAfterLine = 14;

async function main() {
  const server = await serve(site);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    // A container's /dev/shm is small; root has no sandbox.
    args: ['--disable-dev-shm-usage', ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  });
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 800 } });
  const foreign = [];
  context.on('request', (r) => {
    if (!r.url().startsWith(origin) && !r.url().startsWith('data:') && !r.url().startsWith('blob:')) {
      foreign.push(r.url());
    }
  });
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  await page.addInitScript((epoch) => {
    window.addEventListener('DOMContentLoaded', () => {
      window.vek.sourceDateEpoch = epoch;
    });
  }, kEpoch);

  try {
    await check('the page starts and shows the first example', async () => {
      await page.goto(`${origin}/`);
      await page.evaluate(() => window.vek.ready);
      const timing = await page.evaluate(() => ({
        startup: window.vek.startupMs,
        loaded: performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd,
      }));
      console.log(`# startup: pages shown ${timing.startup.toFixed(0)} ms after navigation began ` +
                  `(DOM loaded at ${timing.loaded.toFixed(0)} ms)`);
      assert.ok(timing.startup < 5000, 'the page should start within seconds');
      assert.ok(await page.locator('#pages > svg').count() >= 1);
    });

    await check('a typed description becomes its diagrams and captions', async () => {
      await replaceText(page, kDescription);
      assert.equal(await sourceText(page), kDescription);
      assert.equal(await page.locator('#pages > svg').count(), 1);
      assert.equal(await page.locator('#pages svg g.diagram').count(), 2);
      const texts = await page.locator('#pages svg text').allTextContents();
      for (const caption of ['Fold the square', 'along its diagonal.', 'Mountain fold now.', 'Test square']) {
        assert.ok(texts.includes(caption), `caption ${caption} in ${JSON.stringify(texts)}`);
      }
      assert.equal(await page.locator('#pages svg g.diagram').nth(0).locator('line.valley').count(), 1);
      assert.equal(await page.locator('#pages svg g.diagram').nth(1).locator('line.mountain').count(), 1);
    });

    await check('an error is marked on its line and goes when fixed', async () => {
      await page.click('.cm-content');
      await page.keyboard.press('Control+Home');
      for (let i = 1; i < kErrorAfterLine; ++i) await page.keyboard.press('ArrowDown');
      await page.keyboard.press('End');
      await page.keyboard.type('\nLV .Q .Z');
      await settled(page);
      const errorLine = kErrorAfterLine + 1;
      const marked = page.locator('.cm-line', { has: page.locator('.cm-lintRange-error') });
      await marked.first().waitFor();
      assert.equal((await marked.first().textContent()).trim(), 'LV .Q .Z');
      const lineNumber = await marked.first().evaluate((line) => {
        const view = window.vek.editor;
        return view.state.doc.lineAt(view.posAtDOM(line)).number;
      });
      assert.equal(lineNumber, errorLine);
      assert.ok(await page.locator('.cm-lint-marker-error').count() >= 1, 'a mark in the gutter');
      const { diagnostics } = await page.evaluate((t) => window.vek.convert(t), await sourceText(page));
      assert.deepEqual(diagnostics.map((d) => [d.line, d.column, d.message]), [
        [errorLine, 6, 'LV: Point Q not (yet) defined'],
        [errorLine, 9, 'LV: Point Z not (yet) defined'],
      ]);
      await page.keyboard.press('Shift+Home');
      await page.keyboard.press('Backspace');
      await page.keyboard.press('Backspace');
      await settled(page);
      await page.waitForFunction(() => !document.querySelector('.cm-lintRange-error'));
      assert.equal(await sourceText(page), kDescription);
    });

    await check('the PostScript download is vektops\' document byte for byte', async () => {
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-ps')]);
      assert.equal(download.suggestedFilename(), 'playground.ps');
      const got = fs.readFileSync(await download.path());
      const want = fs.readFileSync(path.join(runVektops(kDescription), 'playground.ps'));
      console.log(`# PostScript: ${got.length} bytes from the page, ${want.length} from vektops`);
      assert.ok(got.equals(want), 'the same bytes');
      // Every example as well, its include files beside it.
      for (const name of ['cup', 'crane', 'fan', 'hat', 'waterbomb']) {
        const text = fs.readFileSync(path.resolve(`examples/${name}.vek`), 'utf8');
        const ps = await page.evaluate((t) => Array.from(window.vek.convert(t).postscriptBytes), text);
        const reference = fs.readFileSync(path.join(runVektops(text), 'playground.ps'));
        assert.ok(Buffer.from(ps).equals(reference), `${name}: the same bytes`);
      }
    });

    await check('the page\'s SVG looks as vektops -o NAME.svg draws it', async () => {
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-svg')]);
      const pages = [[`typed ${download.suggestedFilename()}`, fs.readFileSync(await download.path(), 'utf8'),
                      kDescription, 'playground.svg']];
      for (const name of ['cup', 'crane', 'fan', 'hat', 'waterbomb']) {
        const text = fs.readFileSync(path.resolve(`examples/${name}.vek`), 'utf8');
        const svgs = await page.evaluate((t) => window.vek.convert(t).pages, text);
        svgs.forEach((svg, i) => {
          const file = svgs.length === 1 ? 'playground.svg' : `playground-${i + 1}.svg`;
          pages.push([`${name} page ${i + 1}`, svg, text, file]);
        });
      }
      const picture = await browser.newPage();
      for (const [what, got, text, file] of pages) {
        const want = fs.readFileSync(path.join(runVektops(text, ['-o', 'playground.svg']), file), 'utf8');
        const difference = await picture.evaluate(comparePictures, [got, want]);
        console.log(`# SVG of ${what} against vektops: ${difference.differing} of ${difference.pixels} ` +
                    `pixels differ (${difference.ink} pixels of ink)`);
        assert.ok(difference.ink > 1000, `${what} has ink`);
        assert.ok(difference.differing <= difference.pixels * 0.001, `${what}: pixel for pixel within 0.1 %`);
      }
      await picture.close();
    });

    await check('the examples open and update within a generous bound', async () => {
      for (const name of ['cup', 'crane', 'fan', 'hat', 'waterbomb']) {
        const before = await page.evaluate(() => window.vek.conversions);
        await page.selectOption('#examples', name);
        await page.waitForFunction((n) => window.vek.conversions > n, before);
        await settled(page);
        const figures = await page.evaluate(() => ({
          update: window.vek.lastUpdateMs, conversion: window.vek.lastConversionMs,
          pages: document.querySelectorAll('#pages > svg').length,
          errors: document.querySelectorAll('.cm-lintRange-error').length,
        }));
        console.log(`# ${name}.vek: ${figures.pages} pages, converted in ${figures.conversion.toFixed(1)} ms, ` +
                    `shown ${figures.update.toFixed(1)} ms after the change`);
        assert.ok(figures.pages >= 1);
        assert.equal(figures.errors, 0);
        assert.ok(figures.update < 1000, 'shown within a second');
      }
    });

    await check('page turns, zoom and the diagram view', async () => {
      await page.selectOption('#examples', 'crane');
      await settled(page);
      assert.equal(await page.textContent('#page-number'), '1 / 2');
      await page.click('#next-page');
      assert.equal(await page.textContent('#page-number'), '2 / 2');
      assert.equal(await page.locator('#pages > svg.current').getAttribute('data-page'), '2');
      const narrow = await page.locator('#pages > svg.current').boundingBox();
      await page.click('#zoom-in');
      const wide = await page.locator('#pages > svg.current').boundingBox();
      assert.ok(wide.width > narrow.width * 1.2, 'zoomed in');
      await page.click('#zoom-fit');
      await page.click('#view-diagrams');
      const diagrams = await page.locator('#pages svg g.diagram').count();
      assert.equal(await page.locator('#diagrams figure').count(), diagrams);
      const box = await page.locator('#diagrams figure svg').first().boundingBox();
      assert.ok(box.width > 20 && box.width < narrow.width, 'a diagram cut to itself');
      await page.click('#view-pages');
    });

    await check('the text is kept in the browser and in a link', async () => {
      await replaceText(page, kDescription);
      await page.reload();
      await page.evaluate(() => window.vek.ready);
      assert.equal(await sourceText(page), kDescription);
      await page.click('#share');
      await page.waitForFunction(() => location.hash.startsWith('#text='));
      const link = await page.evaluate(() => location.href);
      const other = await browser.newContext();
      const second = await other.newPage();
      await second.goto(link);
      await second.evaluate(() => window.vek.ready);
      assert.equal(await sourceText(second), kDescription);
      assert.equal(await second.locator('#pages svg g.diagram').count(), 2);
      await other.close();
    });

    await check('once loaded it works offline', async () => {
      await page.goto(`${origin}/`);
      await page.evaluate(() => window.vek.ready);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await context.setOffline(true);
      await page.reload();
      await page.evaluate(() => window.vek.ready);
      assert.ok(await page.locator('#pages svg g.diagram').count() >= 1);
      await context.setOffline(false);
    });

    if (args.screenshot) {
      await page.selectOption('#examples', 'cup');
      await settled(page);
      await page.screenshot({ path: args.screenshot });
      console.log(`# screenshot: ${args.screenshot}`);
    }

    await check('nothing fetched but the page\'s own files, no script errors', async () => {
      assert.deepEqual(foreign, []);
      assert.deepEqual(pageErrors, []);
    });
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`# ${results.length} browser tests passed`);
}

main().catch((error) => {
  console.error(`not ok - ${error.stack || error}`);
  process.exit(1);
});
