// Builds the page, serves the build on 127.0.0.1 and drives it in Chromium with
// a recording bridge in place of the shell: the title bar, tabs, window buttons,
// theme switch, task drawer and toasts are checked as a user would see them.
// Screenshots land in test-output/.
//
// Each tab adds its own flow as scripts/flows/<tab>.mjs, run in name order after the
// frame's checks: `export default async function (kit) { ... }`, where kit holds
//   check(name, fn)        one named check; a throw fails it and the run goes on
//   openPage(setup, size)  a fresh page with the recording bridge: { page, messages, emit, ... }
//   release(page, cmd, i, outcome)  settles the i-th held call of cmd: { value } or { error }
//   held(page, cmd)        the argument objects of the calls of cmd held so far
//   config, readyTools, progress(status, extra), shotsDir, assert, origin (the page's server)
// and setup (serialised into the page) may hold
//   config, dependencies            answers of "get_config" and "check_dependencies"
//   answers: { cmd: value }         answers of further commands (default null)
//   failures: { cmd: text }         commands that reject with text
//   hold: [cmd, ...]                commands whose calls wait for release()
//   folder                          the folder picker's answer (default null)
//   shell: { op: value }            answers of further shell operations (default null)
//   shellFailures: { op: text }     shell operations that reject with text
//   holdShell: [op, ...]            shell operations whose calls wait for release() (by op)
//   clipboard: { text } | { fail }  what reading the clipboard gives, to the page and to the
//                                   shell's "clipboard.read_text" alike
// The page's bridge state is window.__bridge (messages, held, clipboard).
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build } from 'vite';
import { launchChromium } from './chromium.mjs';

const uiDir = fileURLToPath(new URL('..', import.meta.url));
const shotsDir = join(uiDir, 'test-output');
mkdirSync(shotsDir, { recursive: true });

let passed = 0;
let failed = 0;
async function check(name, fn) {
  try {
    await fn();
    passed++;
    console.log(`  ok   ${name}`);
  } catch (err) {
    failed++;
    console.log(`  FAIL ${name}\n       ${String(err?.message ?? err).split('\n').join('\n       ')}`);
  }
}

// ---- build ---------------------------------------------------------------
const outDir = mkdtempSync(join(tmpdir(), 'vantrel-page-'));
await build({ root: uiDir, logLevel: 'warn', build: { outDir, emptyOutDir: true } });

function listFiles(dir, prefix = '') {
  return readdirSync(dir).flatMap((name) =>
    statSync(join(dir, name)).isDirectory() ? listFiles(join(dir, name), `${prefix}${name}/`) : [`${prefix}${name}`],
  );
}

await check('the build emits the page, one script, one stylesheet and the logo at two sizes', () => {
  const files = listFiles(outDir).sort();
  assert.equal(files.length, 5, files.join(', '));
  assert.ok(['index.html', 'logo.png', 'logo-56.png'].every((f) => files.includes(f)), files.join(', '));
  assert.equal(files.filter((f) => /^assets\/[^/]+\.js$/.test(f)).length, 1, files.join(', '));
  assert.equal(files.filter((f) => /^assets\/[^/]+\.css$/.test(f)).length, 1, files.join(', '));
  const html = readFileSync(join(outDir, 'index.html'), 'utf8');
  assert.match(html, /<html lang="tr" class="dark">/);
  assert.match(html, /<script type="module" crossorigin src="\/assets\/[^"]+\.js"><\/script>/);
  assert.match(html, /<link rel="stylesheet" crossorigin href="\/assets\/[^"]+\.css">/);
  assert.match(html, /<link rel="icon" type="image\/png" href="\/logo.png" \/>/);
});

await check('the logos are RGBA PNGs with 8 bits per channel: 512 x 512, and 56 x 56 for the title bar', () => {
  for (const [name, size] of [['logo.png', 512], ['logo-56.png', 56]]) {
    const png = readFileSync(join(outDir, name));
    assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG', name);
    assert.equal(png.readUInt32BE(16), size, name);
    assert.equal(png.readUInt32BE(20), size, name);
    assert.equal(png[24], 8, name); // bit depth
    assert.equal(png[25], 6, name); // colour type: RGBA
  }
});

// ---- loopback server with the shell's fallback rules ------------------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png' };
function resolveAsset(urlPath) {
  const clean = normalize(decodeURIComponent(urlPath.split('?')[0])).replace(/^(\.\.[/\\])+/, '');
  for (const candidate of [clean, `${clean}.html`, join(clean, 'index.html'), '/index.html']) {
    const file = join(outDir, candidate);
    if (file.startsWith(outDir) && statSync(file, { throwIfNoEntry: false })?.isFile()) return file;
  }
  return join(outDir, 'index.html');
}
const server = createServer((req, res) => {
  const file = resolveAsset(req.url ?? '/');
  res.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
  res.end(readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// ---- the recording bridge, installed before the page's script runs ---------
function installBridge(setup) {
  const state = { messages: [], maximized: false, holdCancel: null, held: {}, clipboard: setup.clipboard ?? null };
  window.__bridge = state;
  if (state.clipboard) {
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: {
        readText: async () => {
          if (state.clipboard.fail) throw new DOMException('Read permission denied.', 'NotAllowedError');
          return state.clipboard.text;
        },
        writeText: async (text) => {
          state.clipboard = { text };
        },
      },
    });
  }
  const answer = (m) => {
    if (m.kind === 'ready') return null;
    if (m.kind === 'shell') {
      if (m.op === 'window.is_maximized') return state.maximized;
      if (m.op === 'window.maximize') state.maximized = true;
      if (m.op === 'window.unmaximize') state.maximized = false;
      if (m.op === 'dialog.open') return setup.folder ?? null;
      if (m.op === 'clipboard.read_text' && state.clipboard) {
        if (state.clipboard.fail) throw new Error('clipboard cannot be read');
        return state.clipboard.text;
      }
      if (setup.holdShell?.includes(m.op)) {
        return new Promise((resolve, reject) => {
          (state.held[m.op] ??= []).push({ args: m.args, resolve, reject });
        });
      }
      if (setup.shellFailures && Object.hasOwn(setup.shellFailures, m.op)) throw new Error(setup.shellFailures[m.op]);
      if (setup.shell && Object.hasOwn(setup.shell, m.op)) return setup.shell[m.op];
      return null;
    }
    if (setup.failAll) throw new Error(`Bulunamadı: ${m.cmd} yok`);
    if (setup.hold?.includes(m.cmd)) {
      return new Promise((resolve, reject) => {
        (state.held[m.cmd] ??= []).push({ args: m.args, resolve, reject });
      });
    }
    if (setup.failures && Object.hasOwn(setup.failures, m.cmd)) throw new Error(setup.failures[m.cmd]);
    if (setup.answers && Object.hasOwn(setup.answers, m.cmd)) return setup.answers[m.cmd];
    switch (m.cmd) {
      case 'get_config':
        return setup.config;
      case 'check_dependencies':
        return setup.dependencies;
      case 'get_history':
        return [];
      case 'cancel_download':
        return new Promise((resolve, reject) => {
          state.holdCancel = { resolve, reject };
        });
      default:
        return null;
    }
  };
  window.webkit = {
    messageHandlers: {
      vantrel: {
        postMessage(message) {
          state.messages.push(JSON.parse(JSON.stringify(message)));
          try {
            // Like the shell: every answer travels as JSON text.
            return Promise.resolve(answer(message)).then((value) => JSON.stringify(value ?? null));
          } catch (err) {
            return Promise.reject(err);
          }
        },
      },
    },
  };
}

// The settings the C++ and Vitest tests share.
const config = JSON.parse(readFileSync(new URL('../../tests/fixtures/settings.json', import.meta.url), 'utf8'));
const readyTools = {
  ytdlp_installed: true, ytdlp_version: '2026.01.01', ffmpeg_installed: true, ffmpeg_version: 'ffmpeg version 7',
  deno_installed: false, deno_version: null, bin_dir: '/home/user/.config/Vantrel/bin',
};

const { context, close } = await launchChromium();
const offSite = [];
await context.route('**/*', (route) => {
  const url = route.request().url();
  if (url.startsWith(`${origin}/`) || url.startsWith('data:')) return route.continue();
  offSite.push(url);
  return route.abort();
});

async function openPage(setup, viewport = { width: 1040, height: 720 }) {
  const page = await context.newPage();
  const consoleLines = [];
  const pageErrors = [];
  page.on('console', (msg) => consoleLines.push(`${msg.type()}: ${msg.text()}`));
  page.on('pageerror', (err) => pageErrors.push(String(err)));
  await page.setViewportSize(viewport);
  await page.addInitScript(installBridge, setup);
  await page.goto(`${origin}/`);
  await page.waitForSelector('header');
  const messages = () => page.evaluate(() => window.__bridge.messages);
  const emit = (batch) => page.evaluate((b) => window.__vantrel_events(b), batch);
  return { page, consoleLines, pageErrors, messages, emit };
}

const progress = (status, extra = {}) => ({
  id: 'dl-1765700000000', percent: 42.46, speed: '3.10MiB/s', downloaded_bytes: '42.5%', total_bytes: '118.20MiB',
  eta: '00:21', status, message: null, ...extra,
});

try {
  const { page, messages, emit, pageErrors } = await openPage({ config, dependencies: readyTools });
  const header = page.locator('header');
  const drawer = page.locator('[data-drawer]');
  const toasts = page.locator('[data-toast]');
  const ops = async () => (await messages()).filter((m) => m.kind === 'shell').map((m) => m.op);

  await check('start-up: ready first, the three loads and the update check, then the three subscriptions', async () => {
    await page.waitForFunction(() => window.__bridge.messages.length >= 8);
    const seen = (await messages()).map((m) => m.cmd ?? (m.op ? `${m.op}:${m.args.event ?? ''}` : m.kind));
    assert.deepEqual(seen, [
      'ready', 'get_config', 'check_dependencies', 'get_history', 'updater.check:',
      'event.listen:download-progress', 'event.listen:download-log', 'event.listen:download-complete',
    ]);
  });

  await check('title bar: logo, name, version, engine pill and six labelled tabs', async () => {
    const box = await header.boundingBox();
    assert.equal(box.height, 48);
    assert.equal(await header.getAttribute('class').then((c) => c.includes('app-drag-region')), true);
    // Tabs and window buttons are exempt from dragging; the brand and the gaps drag.
    assert.equal(await header.locator(':scope > .app-no-drag').count(), 2);
    assert.equal(await header.locator(':scope > nav.app-no-drag').count(), 1);
    assert.equal(await header.locator('.app-no-drag', { has: page.getByTitle('Kapat') }).count(), 1);
    const logo = header.getByAltText('Vantrel Logo');
    await page.waitForFunction(() => document.querySelector('img[alt="Vantrel Logo"]').naturalWidth === 56);
    assert.deepEqual(await logo.boundingBox().then((b) => [b.width, b.height]), [28, 28]);
    await header.getByText('Vantrel', { exact: true }).waitFor();
    await header.getByText('v3.6.0', { exact: true }).waitFor();
    const pill = header.locator('[data-engine="ready"]');
    assert.equal(await pill.getAttribute('title'), 'Çekirdek araçlar hazır (yt-dlp, ffmpeg)');
    assert.ok(await pill.getByText('Motor Hazır').isVisible());
    const labels = await header.locator('nav button').allInnerTexts();
    assert.deepEqual(labels.map((l) => l.trim()), [
      'Tekli İndir', 'Oynatma Listesi', 'Toplu İndir', 'Kick Studio', 'Geçmiş', 'Ayarlar',
    ]);
    for (const part of [header, header.locator('nav')]) {
      const { scrollWidth, clientWidth } = await part.evaluate((el) => ({ scrollWidth: el.scrollWidth, clientWidth: el.clientWidth }));
      assert.ok(scrollWidth <= clientWidth, `title bar overflows at 1040: ${scrollWidth} > ${clientWidth}`);
    }
  });

  await check('stylesheet: variables, selection, glass panel dark and under "light"', async () => {
    const seen = await page.evaluate(() => {
      const root = document.documentElement;
      const probe = (tag, cls) => {
        const el = document.createElement(tag);
        if (cls) el.className = cls;
        document.body.append(el);
        const cs = getComputedStyle(el);
        const out = { bg: cs.backgroundColor, border: cs.borderTopColor, select: cs.userSelect };
        el.remove();
        return out;
      };
      const vars = ['--bg-primary', '--accent', '--text-secondary'].map((v) => getComputedStyle(root).getPropertyValue(v).trim());
      const dark = probe('div', 'glass-panel');
      const field = probe('input');
      root.classList.add('light');
      const light = probe('div', 'glass-panel');
      const lightVars = ['--bg-primary', '--accent'].map((v) => getComputedStyle(root).getPropertyValue(v).trim());
      root.classList.remove('light');
      return { vars, dark, field, light, lightVars };
    });
    assert.deepEqual(seen.vars, ['#090d12', '#2dd4bf', '#94a3b8']);
    assert.deepEqual(seen.lightVars, ['#f8fafc', '#0d9488']);
    assert.equal(seen.dark.bg, 'rgba(15, 23, 34, 0.65)');
    assert.equal(seen.dark.border, 'rgba(45, 212, 191, 0.12)');
    assert.equal(seen.dark.select, 'none');
    assert.equal(seen.field.select, 'text');
    assert.notEqual(seen.light.bg, seen.dark.bg);
  });

  await check('tabs: only the chosen tab slot exists, drawn in the accent colour', async () => {
    assert.deepEqual(await page.locator('main [data-tab]').evaluateAll((els) => els.map((e) => e.dataset.tab)), ['single']);
    await header.getByRole('button', { name: 'Kick Studio' }).click();
    assert.deepEqual(await page.locator('main [data-tab]').evaluateAll((els) => els.map((e) => e.dataset.tab)), ['kick']);
    const colour = (id) => page.locator(`[data-tab-button="${id}"]`).evaluate((el) => getComputedStyle(el).color);
    assert.notEqual(await colour('kick'), await colour('single'));
    assert.equal(await page.locator('[data-tab-button="kick"]').getAttribute('aria-pressed'), 'true');
    await header.getByRole('button', { name: 'Tekli İndir' }).click();
  });

  await check('window buttons: minimise, maximise then restore, close', async () => {
    await header.getByTitle('Simge Durumuna Küçült').click();
    await header.getByTitle('Ekranı Kapla / Geri Yükle').click();
    await page.waitForFunction(() => window.__bridge.maximized === true);
    await header.getByTitle('Ekranı Kapla / Geri Yükle').click();
    await page.waitForFunction(() => window.__bridge.maximized === false);
    await header.getByTitle('Kapat').click();
    await page.waitForFunction(() => window.__bridge.messages.some((m) => m.op === 'window.close'));
    assert.deepEqual((await ops()).filter((op) => op.startsWith('window.')), [
      'window.minimize', 'window.is_maximized', 'window.maximize', 'window.is_maximized', 'window.unmaximize',
      'window.close',
    ]);
  });

  await check('theme switch: the sun saves "light", then the moon saves "dark"', async () => {
    const sun = header.getByTitle('Açık Temaya Geç');
    await sun.waitFor();
    await sun.click();
    await header.getByTitle('Koyu Temaya Geç').waitFor();
    const saved = (await messages()).filter((m) => m.cmd === 'update_config');
    assert.equal(saved.length, 1);
    assert.deepEqual(saved[0].args.newConfig, { ...config, theme: 'light' });
    await toasts.filter({ hasText: 'Ayarlar kaydedildi' }).waitFor();
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), false);
    await header.getByTitle('Koyu Temaya Geç').click();
    await sun.waitFor();
    const again = (await messages()).filter((m) => m.cmd === 'update_config');
    assert.deepEqual(again.map((m) => m.args.newConfig.theme), ['light', 'dark']);
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), true);
  });

  await check('task drawer: absent until the first progress, then opens with badge, figures and bar', async () => {
    assert.equal(await drawer.count(), 0);
    await emit([{ event: 'download-progress', payload: progress('downloading') }]);
    await drawer.waitFor();
    assert.equal(await drawer.getAttribute('data-drawer'), 'open');
    await drawer.getByText('İndiriliyor: %42.5').waitFor();
    await drawer.getByText('İşlem yürütülüyor...').waitFor();
    await drawer.getByText('Hız: 3.10MiB/s').waitFor();
    await drawer.getByText('Kalan: 00:21').waitFor();
    await drawer.getByText('42.5% / 118.20MiB').waitFor();
    const fill = await drawer.locator('[data-progress-fill]').evaluate((el) => el.style.width);
    assert.equal(fill, '42.46%');
    await drawer.getByRole('button', { name: 'İptal Et' }).waitFor();
  });

  await check('console: 250 lines keep 201, coloured by level, scrolled to the end', async () => {
    const lines = Array.from({ length: 250 }, (_, i) => ({
      event: 'download-log',
      payload: { id: 'dl-1765700000000', level: ['info', 'accent', 'warn', 'error', 'success'][i % 5], text: `[download] satır ${i}` },
    }));
    await emit(lines);
    await drawer.getByRole('button', { name: 'Loglar (201)' }).waitFor();
    const con = drawer.locator('[data-console]');
    assert.equal(await con.locator(':scope > div').count(), 201);
    assert.equal(await con.locator(':scope > div').first().innerText(), '[download] satır 49');
    const atEnd = await con.evaluate((el) => Math.abs(el.scrollHeight - el.clientHeight - el.scrollTop) < 2);
    assert.ok(atEnd, 'console is not scrolled to its last line');
    assert.equal(await con.evaluate((el) => getComputedStyle(el).userSelect), 'text');
  });

  await check('a finished download reloads the history and says so', async () => {
    await emit([{ event: 'download-complete', payload: { id: 'dl-1', title: 'Gün batımı.mp4' } }]);
    await toasts.filter({ hasText: 'İndirme tamamlandı: Gün batımı.mp4' }).waitFor();
    assert.equal((await messages()).filter((m) => m.cmd === 'get_history').length, 2);
  });

  await page.screenshot({ path: join(shotsDir, 'frame.png') });

  await check('cancel: "Durduruluyor..." while the call runs, then the info toast', async () => {
    await drawer.getByRole('button', { name: 'İptal Et' }).click();
    const stopping = drawer.getByRole('button', { name: 'Durduruluyor...' });
    await stopping.waitFor();
    assert.equal(await stopping.isDisabled(), true);
    const cancels = (await messages()).filter((m) => m.cmd === 'cancel_download');
    assert.deepEqual(cancels.map((m) => m.args), [{ id: 'dl-1765700000000' }]);
    await page.evaluate(() => window.__bridge.holdCancel.resolve(null));
    await toasts.filter({ hasText: 'İndirme iptal edildi' }).waitFor();
    await drawer.getByRole('button', { name: 'İptal Et' }).waitFor();
  });

  await check('a failed cancel shows the text of the failure', async () => {
    await drawer.getByRole('button', { name: 'İptal Et' }).click();
    await page.waitForFunction(() => window.__bridge.holdCancel);
    await page.evaluate(() => window.__bridge.holdCancel.reject(new Error('Bulunamadı: Aktif indirme işlemi bulunamadı')));
    await toasts.filter({ hasText: 'İptal edilemedi: Bulunamadı: Aktif indirme işlemi bulunamadı' }).waitFor();
  });

  await check('toasts: four at most, newest last, closed by hand', async () => {
    assert.ok((await toasts.count()) <= 4);
    // Another toast may reach its 4.5 s meanwhile, so follow the one closed rather than the count.
    const closed = await toasts.first().elementHandle();
    await toasts.first().getByRole('button').click();
    await page.waitForFunction((el) => !el.isConnected, closed);
  });

  await check('"Paneli Gizle" leaves the header; the next "downloading" opens it again', async () => {
    await drawer.getByTitle('Paneli Gizle').click();
    assert.equal(await drawer.getAttribute('data-drawer'), 'closed');
    assert.equal(await drawer.locator('[data-drawer-body]').count(), 0);
    await drawer.getByText('Canlı Görev & Konsol').waitFor();
    await emit([{ event: 'download-progress', payload: progress('processing', { message: 'Birleştiriliyor' }) }]);
    assert.equal(await drawer.getAttribute('data-drawer'), 'closed');
    await emit([{ event: 'download-progress', payload: progress('downloading') }]);
    await page.locator('[data-drawer="open"]').waitFor();
  });

  await check('badges and bars by status', async () => {
    const cases = [
      [progress('live_recording', { percent: -1, message: 'Canlı yayın kaydediliyor' }), 'CANLI YAYIN KAYDI', '0%', 'Kaydı Durdur'],
      [progress('completed', { percent: 100 }), 'Tamamlandı', '100%', null],
      [progress('error', { percent: 0 }), 'Hata', '0%', null],
      [progress('processing', { percent: 100 }), null, '100%', null],
      [progress('cancelled', { percent: 0, total_bytes: '' }), null, '0%', null],
      [progress('downloading', { downloaded_bytes: '', total_bytes: '5MiB' }), 'İndiriliyor: %42.5', '42.46%', 'İptal Et'],
    ];
    for (const [payload, badge, width, cancelLabel] of cases) {
      await emit([{ event: 'download-progress', payload }]);
      const header = drawer.locator(':scope > div').first();
      const badgeText = (await header.innerText()).replace(/\s+/g, ' ');
      if (badge) assert.ok(badgeText.includes(badge), `${payload.status}: ${badgeText}`);
      else for (const b of ['CANLI', 'İndiriliyor', 'Tamamlandı', 'Hata']) assert.ok(!badgeText.includes(b), `${payload.status}: ${badgeText}`);
      assert.equal(await drawer.locator('[data-progress-fill]').evaluate((el) => el.style.width), width, payload.status);
      const buttons = await drawer.locator('[data-drawer-progress] button').allInnerTexts();
      assert.deepEqual(buttons.map((b) => b.trim()), cancelLabel ? [cancelLabel] : [], payload.status);
    }
    await drawer.getByText('0B / 5MiB').waitFor();
    await emit([{ event: 'download-progress', payload: progress('cancelled', { total_bytes: '' }) }]);
    const figures = await drawer.locator('[data-drawer-progress] .font-mono').innerText();
    assert.ok(!figures.includes(' / '), figures);
  });

  await check('the page made no request off 127.0.0.1 and threw nothing', async () => {
    assert.deepEqual(offSite, []);
    assert.deepEqual(pageErrors, []);
  });

  // A clear picture of the drawer with the console, for a person to look at.
  await emit([{ event: 'download-progress', payload: progress('downloading', { message: 'Video indiriliyor: Gün batımı' }) }]);
  await page.screenshot({ path: join(shotsDir, 'frame-drawer.png') });
  await page.close();

  {
    const { page, messages } = await openPage({ config: { ...config, theme: 'sepia' }, dependencies: readyTools });
    await check('an unknown theme keeps the class "dark", shows the moon, and a click saves "dark"', async () => {
      const moon = page.locator('header').getByTitle('Koyu Temaya Geç');
      await moon.waitFor();
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), true);
      await moon.click();
      await page.locator('[data-toast]', { hasText: 'Ayarlar kaydedildi' }).waitFor();
      const saved = (await messages()).filter((m) => m.cmd === 'update_config');
      assert.deepEqual(saved.map((m) => m.args.newConfig), [{ ...config, theme: 'dark' }]);
    });
    await page.close();
  }

  {
    const { page, consoleLines, messages } = await openPage({ failAll: true }, { width: 900, height: 600 });
    await check('failed loads: console lines only, "Kurulum Gerekli", the sun does nothing', async () => {
      await page.waitForFunction(() => window.__bridge.messages.length >= 7);
      await page.waitForTimeout(50);
      const header = page.locator('header');
      const pill = header.locator('[data-engine="missing"]');
      assert.equal(await pill.getAttribute('title'), 'Eksik bağımlılıklar var, Ayarlar sekmesine bakın');
      assert.ok(await pill.getByText('Kurulum Gerekli').isVisible());
      await header.getByTitle('Açık Temaya Geç').click();
      await page.waitForTimeout(50);
      assert.equal((await messages()).filter((m) => m.cmd === 'update_config').length, 0);
      assert.equal(await page.locator('[data-toast]').count(), 0);
      for (const prefix of ['Config yüklenemedi:', 'Bağımlılıklar denetlenemedi:', 'Geçmiş yüklenemedi:']) {
        assert.ok(consoleLines.some((l) => l.startsWith(`error: ${prefix}`)), `${prefix} missing in ${consoleLines}`);
      }
    });
    await check('at the minimum width of 900: labels and engine text show, window buttons stay in view', async () => {
      const header = page.locator('header');
      assert.ok(await header.getByText('Kurulum Gerekli').isVisible());
      const controls = await header.locator(':scope > div').last().boundingBox();
      assert.ok(controls.x + controls.width <= 900, `window buttons end at ${controls.x + controls.width}`);
      const { scrollWidth, clientWidth } = await header.evaluate((el) => ({ scrollWidth: el.scrollWidth, clientWidth: el.clientWidth }));
      assert.ok(scrollWidth <= clientWidth, `title bar overflows: ${scrollWidth} > ${clientWidth}`);
      // All six labels fit without scrolling the tab strip, none under the window buttons.
      const nav = header.locator('nav');
      const overflow = await nav.evaluate((el) => el.scrollWidth - el.clientWidth);
      assert.ok(overflow <= 0, `the tab strip overflows by ${overflow} px`);
      for (const label of ['Tekli İndir', 'Oynatma Listesi', 'Toplu İndir', 'Kick Studio', 'Geçmiş', 'Ayarlar']) {
        const tab = header.getByRole('button', { name: label });
        assert.ok(await tab.getByText(label).isVisible(), label);
        const box = await tab.boundingBox();
        assert.ok(box.x + box.width <= controls.x + 1, `${label} runs under the window buttons`);
      }
      await header.getByRole('button', { name: 'Ayarlar' }).click();
      assert.equal(await page.locator('main [data-tab]').getAttribute('data-tab'), 'settings');
    });
    await page.screenshot({ path: join(shotsDir, 'frame-900.png') });
    await page.close();
  }
  // ---- the tabs' own flows -------------------------------------------------
  const held = (page, cmd) => page.evaluate((c) => (window.__bridge.held[c] ?? []).map((h) => h.args), cmd);
  const release = async (page, cmd, index, outcome) => {
    await page.waitForFunction(([c, i]) => (window.__bridge.held[c] ?? []).length > i, [cmd, index]);
    await page.evaluate(
      ([c, i, o]) => {
        const call = window.__bridge.held[c][i];
        if ('error' in o) call.reject(new Error(o.error));
        else call.resolve(o.value ?? null);
      },
      [cmd, index, outcome],
    );
  };
  const kit = { check, openPage, release, held, config, readyTools, progress, shotsDir, assert, origin };
  const flowsDir = join(uiDir, 'scripts', 'flows');
  const flowFiles = statSync(flowsDir, { throwIfNoEntry: false })?.isDirectory()
    ? readdirSync(flowsDir).filter((f) => f.endsWith('.mjs')).sort()
    : [];
  for (const file of flowFiles) {
    console.log(`flow ${file}`);
    const flow = await import(pathToFileURL(join(flowsDir, file)).href);
    try {
      await flow.default(kit);
    } catch (err) {
      failed++;
      console.log(`  FAIL ${file} stopped: ${String(err?.stack ?? err)}`);
    }
  }
} finally {
  await close();
  server.close();
  rmSync(outDir, { recursive: true, force: true });
}

console.log(`frame-check: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
