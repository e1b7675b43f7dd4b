// The batch tab with the recording bridge: adding lines, the run with its four row states and
// counters, the warning naming failed items, stop and restart, the run kept while another tab is
// shown, screenshots at two sizes, and a measure of the longest frame with 1,000 queued addresses
// (printed, not judged: speed is looked at, not tested). The checks in the page while measuring
// read single elements, never the page's whole text, so they add no layout of their own.
import { join } from 'node:path';

const ROW = (id) => `[data-batch-item="${id}"]`;

export default async function batchFlow({ check, openPage, release, held, config, readyTools, shotsDir, assert }) {
  const { page, messages, pageErrors } = await openPage({
    config, dependencies: readyTools, hold: ['start_download'], answers: { cancel_download: null },
  });
  const header = page.locator('header');
  const tab = page.locator('[data-tab-view="batch"]');
  const toasts = page.locator('[data-toast]');
  const lines = tab.locator('[data-field="batch-lines"]');
  const startButton = tab.getByRole('button', { name: 'Kuyruğu Başlat' });
  const statuses = () => tab.locator('[data-batch-item]').evaluateAll((rows) => rows.map((r) => r.dataset.status));
  const startedIds = async () => (await held(page, 'start_download')).map((a) => a.request.id);

  await header.getByRole('button', { name: 'Toplu İndir' }).click();
  await tab.waitFor();

  await check('batch: empty queue, start and add disabled, the valid-line counter follows the text', async () => {
    await tab.getByText('Henüz kuyruğa link eklenmedi. Yukarıdaki alana linkleri yapıştırın.').waitFor();
    await tab.getByText('Kuyruktaki Bağlantılar (0)').waitFor();
    assert.equal(await startButton.isDisabled(), true);
    assert.equal(await tab.getByRole('button', { name: 'Kuyruğa Ekle' }).isDisabled(), true);
    assert.equal(await tab.getByTitle('Kuyruğu Temizle').isDisabled(), true);
    assert.equal(await tab.locator('[data-batch-counter]').count(), 0);
    await lines.fill('  https://v.example.invalid/a  \nftp://v.example.invalid/b\nHTTPS://V.EXAMPLE.INVALID/C\n');
    await tab.getByText('1 geçerli link').waitFor();
    await lines.fill('www.example.invalid');
    await tab.getByText('0 geçerli link').waitFor();
    await tab.getByRole('button', { name: 'Kuyruğa Ekle' }).click();
    await toasts.filter({ hasText: 'Lütfen en az bir geçerli URL satırı girin' }).waitFor();
    assert.equal(await lines.inputValue(), 'www.example.invalid');
  });

  await check('batch: "Kuyruğa Ekle" queues the valid lines as pending rows and empties the text', async () => {
    await lines.fill('http://127.0.0.1:9/bir.mp4\n  http://127.0.0.1:9/iki.mp4\nhttp://127.0.0.1:9/uc.mp4 \n');
    await tab.getByText('3 geçerli link').waitFor();
    await tab.getByRole('button', { name: 'Kuyruğa Ekle' }).click();
    await toasts.filter({ hasText: '3 bağlantı kuyruğa eklendi' }).waitFor();
    assert.equal(await lines.inputValue(), '');
    await tab.getByText('Kuyruktaki Bağlantılar (3)').waitFor();
    assert.deepEqual(await statuses(), ['pending', 'pending', 'pending']);
    const ids = await tab.locator('[data-batch-item]').evaluateAll((rows) => rows.map((r) => r.dataset.batchItem));
    const stamp = ids[0].match(/^batch-(\d{13})-0$/)?.[1];
    assert.ok(stamp, ids[0]);
    assert.deepEqual(ids, [0, 1, 2].map((i) => `batch-${stamp}-${i}`));
    assert.deepEqual(await tab.locator(`${ROW(ids[1])} span`).first().innerText(), '2.');
    await tab.locator(ROW(ids[0])).getByText('Bekliyor').waitFor();
    await tab.getByText('Tamamlanan: 0 / 3').waitFor();
  });

  const ids = await tab.locator('[data-batch-item]').evaluateAll((rows) => rows.map((r) => r.dataset.batchItem));

  await check('batch: a run downloads one item after another, with the stop button counting', async () => {
    await tab.getByRole('radio', { name: 'MP3' }).click();
    assert.equal(await tab.getByRole('combobox').count(), 0);
    await tab.getByRole('radio', { name: 'MP4' }).click();
    await tab.getByRole('combobox').selectOption('1080p');
    await startButton.click();
    await tab.getByRole('button', { name: 'Kuyruğu Durdur (0/3)' }).waitFor();
    assert.equal(await tab.getByTitle('Kuyruğu Temizle').isDisabled(), true);
    await tab.locator(ROW(ids[0])).getByText('İndiriliyor').waitFor();
    const [first] = await held(page, 'start_download');
    assert.deepEqual(JSON.parse(JSON.stringify(first.request)), {
      id: ids[0], url: 'http://127.0.0.1:9/bir.mp4', media_type: 'video', format: 'mp4', quality: '1080p',
      download_dir: '/home/user/Downloads',
    });
    await page.locator('[data-drawer="open"]').getByText('Toplu İndirme [1/3]: http://127.0.0.1:9/bir.mp4').waitFor();
    await release(page, 'start_download', 0, { value: null });
    await tab.getByRole('button', { name: 'Kuyruğu Durdur (1/3)' }).waitFor();
    await tab.getByText('Tamamlanan: 1 / 3').waitFor();
    assert.deepEqual(await statuses(), ['completed', 'downloading', 'pending']);
  });

  await check('batch: the running queue and its stop button are there again after another tab', async () => {
    await header.getByRole('button', { name: 'Oynatma Listesi' }).click();
    await page.locator('[data-tab-view="playlist"]').waitFor();
    await header.getByRole('button', { name: 'Toplu İndir' }).click();
    await tab.getByRole('button', { name: 'Kuyruğu Durdur (1/3)' }).waitFor();
    assert.deepEqual(await statuses(), ['completed', 'downloading', 'pending']);
  });

  await check('batch: a failed item shows "Hata", the run goes on and ends with a warning naming it', async () => {
    await release(page, 'start_download', 1, { error: 'İndirme hatası: HTTP Error 404: Not Found' });
    await tab.locator(ROW(ids[1])).getByText('Hata').waitFor();
    await release(page, 'start_download', 2, { value: null });
    await toasts.filter({ hasText: 'Toplu indirme kuyruğu tamamlandı, 1 bağlantı indirilemedi' }).waitFor();
    assert.equal(await toasts.filter({ hasText: 'Toplu indirme kuyruğu tamamlandı!' }).count(), 0);
    assert.deepEqual(await statuses(), ['completed', 'error', 'completed']);
    await startButton.waitFor();
    await tab.getByText('Tamamlanan: 2 / 3').waitFor();
  });

  // A picture of the four states: a run retrying the failed item with one more queued behind it.
  await lines.fill('http://127.0.0.1:9/dort.mp4\nhttp://127.0.0.1:9/cok-uzun-bir-adres/' + 'parca-'.repeat(30) + 'son.mp4');
  await tab.getByRole('button', { name: 'Kuyruğa Ekle' }).click();
  await startButton.click();
  await tab.locator(ROW(ids[1])).getByText('İndiriliyor').waitFor();
  await release(page, 'start_download', 3, { error: 'İndirme hatası: yine olmadı' });
  await tab.locator(ROW(ids[1])).getByText('Hata').waitFor();
  await page.locator('[data-drawer]').getByTitle('Paneli Gizle').click();
  for (const [width, height] of [[1040, 720], [900, 600]]) {
    await page.setViewportSize({ width, height });
    await page.locator('main').evaluate((el) => el.scrollTo(0, 0));
    await page.screenshot({ path: join(shotsDir, `batch-${width}.png`) });
  }
  await page.setViewportSize({ width: 1040, height: 720 });

  await check('batch: stop cancels the current item, shows the queue stopping, and the item goes back', async () => {
    // The end toast of the run before may still be on screen; this check looks for a new one.
    await page.waitForFunction(
      () => ![...document.querySelectorAll('[data-toast]')].some((t) => t.textContent.includes('Toplu indirme kuyruğu tamamlandı')),
    );
    const current = (await startedIds()).at(-1);
    await tab.getByRole('button', { name: /^Kuyruğu Durdur/ }).click();
    await toasts.filter({ hasText: 'Toplu indirme durduruldu' }).waitFor();
    const stopping = tab.getByRole('button', { name: 'Kuyruk Durduruluyor...' });
    await stopping.waitFor();
    assert.equal(await stopping.isDisabled(), true);
    assert.ok((await messages()).some((m) => m.cmd === 'cancel_download' && m.args.id === current));
    await page.screenshot({ path: join(shotsDir, 'batch-stopping.png') });
    const sent = (await startedIds()).length;
    await release(page, 'start_download', sent - 1, { error: 'İşlem kullanıcı tarafından iptal edildi' });
    await startButton.waitFor();
    assert.equal(await startButton.isDisabled(), false);
    assert.equal((await startedIds()).length, sent, 'an item started after the stop');
    assert.equal(await tab.locator(`[data-batch-item="${current}"]`).getAttribute('data-status'), 'pending');
    assert.equal(await toasts.filter({ hasText: 'Toplu indirme kuyruğu tamamlandı' }).count(), 0);
  });

  await check('batch: "Kuyruğu Temizle" empties the queue once the run has ended', async () => {
    await tab.getByTitle('Kuyruğu Temizle').click();
    await tab.getByText('Kuyruktaki Bağlantılar (0)').waitFor();
    assert.equal(await tab.locator('[data-batch-counter]').count(), 0);
  });

  await check('batch: threw nothing', () => assert.deepEqual(pageErrors, []));
  await page.close();

  await measureLargeQueue({ check, openPage, config, readyTools, assert });
}

// Longest frame while `action` runs and until `done` holds in the page: the largest gap between
// animation frames and the longest long-animation-frame entry (0 when none passed 50 ms).
async function longestFrame(page, action, done, arg) {
  await page.evaluate(() => {
    const r = { gaps: [], loaf: [], on: true };
    window.__frames = r;
    r.observer = new PerformanceObserver((list) => list.getEntries().forEach((e) => r.loaf.push(e.duration)));
    r.observer.observe({ type: 'long-animation-frame' });
    return new Promise((resolve) => {
      requestAnimationFrame((t0) => {
        let last = t0;
        const tick = (t) => {
          r.gaps.push(t - last);
          last = t;
          if (r.on) requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
        resolve();
      });
    });
  });
  await action();
  await page.waitForFunction(done, arg, { timeout: 120_000, polling: 100 });
  // Two more frames, so the frame that drew the last change is counted.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  return page.evaluate(() => {
    const r = window.__frames;
    r.on = false;
    r.observer.disconnect();
    return { frame: Math.max(0, ...r.gaps), loaf: Math.max(0, ...r.loaf), frames: r.gaps.length };
  });
}

// The same steps on a queue of 10 (the yardstick of this run, on this machine's load) and of 1,000.
async function measureLargeQueue({ check, openPage, config, readyTools, assert }) {
  const results = {};
  for (const size of [10, 1000]) {
    const { page, pageErrors } = await openPage({
      config, dependencies: readyTools, hold: ['start_download'], answers: { cancel_download: null },
    });
    const tab = page.locator('[data-tab-view="batch"]');
    await page.locator('header').getByRole('button', { name: 'Toplu İndir' }).click();
    await tab.waitFor();
    const text = Array.from({ length: size }, (_, i) => `https://video.example.invalid/watch?v=${String(i).padStart(11, '0')}`).join('\n');
    const changes = Math.min(200, size - 1);
    const figures = {};
    await check(`batch with ${size} addresses: lines, add, start, ${changes} item changes and stop all render`, async () => {
      // The text is set the way React sees an input: the browser's own insertion of a large paste
      // into a text area is not the page's work (and headless Chromium is slow at it).
      figures.lines = await longestFrame(
        page,
        () => page.evaluate((t) => {
          const field = document.querySelector('[data-field="batch-lines"]');
          Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, t);
          field.dispatchEvent(new Event('input', { bubbles: true }));
        }, text),
        (n) => document.querySelector('[data-valid-count]')?.textContent === `${n} geçerli link`,
        size,
      );
      figures.add = await longestFrame(
        page,
        () => tab.getByRole('button', { name: 'Kuyruğa Ekle' }).click(),
        (n) => document.querySelector('[data-batch-queue]')?.textContent.includes(`Kuyruktaki Bağlantılar (${n})`),
        size,
      );
      figures.start = await longestFrame(
        page,
        () => tab.getByRole('button', { name: 'Kuyruğu Başlat' }).click(),
        () => document.querySelector('[data-batch-item][data-status="downloading"]') !== null,
      );
      // Each answer completes one item and starts the next: two row changes and a counter each.
      // The page answers each call as soon as it is made (no round trip per item); the wait for
      // the last answer is the suite's one wait, and the answering stops with it.
      figures.items = await longestFrame(
        page,
        async () => {
          await page.evaluate((count) => {
            const answers = { given: 0, on: true };
            window.__batchAnswers = answers;
            const held = window.__bridge.held;
            const answer = () => {
              if (!answers.on) return;
              while (answers.given < count && (held.start_download?.length ?? 0) > answers.given) {
                held.start_download[answers.given++].resolve(null);
              }
              if (answers.given < count) setTimeout(answer, 0);
            };
            answer();
          }, changes);
          try {
            await page.waitForFunction((count) => window.__batchAnswers.given === count, changes);
          } finally {
            await page.evaluate(() => { window.__batchAnswers.on = false; });
          }
        },
        ([c, n]) => document.querySelector('[data-batch-counter]')?.textContent === `Tamamlanan: ${c} / ${n}`,
        [changes, size],
      );
      figures.stop = await longestFrame(
        page,
        async () => {
          await tab.getByRole('button', { name: /^Kuyruğu Durdur/ }).click();
          await page.evaluate((i) => window.__bridge.held.start_download[i].reject(new Error('İşlem kullanıcı tarafından iptal edildi')), changes);
        },
        () => [...document.querySelectorAll('button')].some((b) => b.innerText.trim() === 'Kuyruğu Başlat' && !b.disabled),
      );
      // Only the rows in view exist; the first ones are the completed ones.
      assert.ok((await tab.locator('[data-batch-item]').count()) <= Math.min(size, 40));
      assert.equal(await tab.locator('[data-batch-item]').first().getAttribute('data-status'), 'completed');
      assert.deepEqual(pageErrors, []);
    });
    results[size] = figures;
    await page.close();
  }
  for (const phase of Object.keys(results[1000])) {
    const [small, large] = [results[10][phase], results[1000][phase]];
    if (!small || !large) continue;
    console.log(`  measure batch ${phase.padEnd(5)}: longest frame ${large.frame.toFixed(1)} ms with 1000 (${small.frame.toFixed(1)} ms with 10); ` +
      `longest long-animation-frame ${large.loaf.toFixed(1)} ms (${small.loaf.toFixed(1)} ms)`);
  }
}
