// The single download tab with the recording bridge: paste, details, choices, the request,
// the drawer's seed and every end toast, overlapping fetches, the folder choice.
import { join } from 'node:path';

export default async function singleFlow({ check, openPage, release, held, config, readyTools, shotsDir, assert, origin }) {
  const setup = {
    config: { ...config, audio_quality: 'Best Quality (En İyi)' },
    dependencies: readyTools,
    hold: ['fetch_metadata', 'start_download'],
    clipboard: { text: '   https://v.example.invalid/watch?v=42   ' },
    folder: '/srv/medya/yeni',
  };
  const { page, messages, pageErrors } = await openPage(setup);
  const tab = page.locator('[data-tab-view="single"]');
  const toasts = page.locator('[data-toast]');
  const drawer = page.locator('[data-drawer]');
  const urlField = tab.locator('#single-url');
  const startButton = tab.getByRole('button', { name: 'İndirmeyi Başlat' });
  const starts = async () => (await messages()).filter((m) => m.cmd === 'start_download').map((m) => m.args.request);
  const title = 'Gün <b>batımı</b> <img src=x onerror="window.__pwned=1">';
  const details = {
    url: 'https://v.example.invalid/watch?v=42', title, uploader: '', duration: '03:12', duration_seconds: 192.0,
    thumbnail: `${origin}/logo.png`, resolutions: ['Best Quality (En İyi)', '1080p (FHD)', '720p (HD)'],
    is_playlist: false, playlist_count: null,
  };

  await check('single: the settings seed the folder; start and fetch wait for an address', async () => {
    await tab.locator('[data-folder]', { hasText: '/home/user/Downloads' }).waitFor();
    assert.equal(await startButton.isDisabled(), true);
    assert.equal(await tab.getByRole('button', { name: 'Bilgi Getir' }).isDisabled(), true);
    await tab.getByText('Medya Bağlantısı (YouTube, Kick, Twitter, Instagram, TikTok vb.)').waitFor();
  });

  await check('single: paste trims, fetches, and shows the details as text only', async () => {
    await tab.getByRole('button', { name: 'Panodan Yapıştır' }).click();
    assert.equal(await urlField.inputValue(), 'https://v.example.invalid/watch?v=42');
    await tab.getByRole('button', { name: 'Analiz Ediliyor...' }).waitFor();
    assert.deepEqual(await held(page, 'fetch_metadata'), [{ url: 'https://v.example.invalid/watch?v=42' }]);
    await release(page, 'fetch_metadata', 0, { value: details });
    await tab.getByRole('button', { name: 'Bilgi Getir' }).waitFor();
    await toasts.filter({ hasText: `Bulundu: ${title}` }).waitFor();
    assert.equal(await tab.locator('[data-details-title]').innerText(), title);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    assert.equal(await tab.locator('[data-details] b').count(), 0);
    await tab.locator('[data-details]').getByText('Bilinmiyor').waitFor();
    await page.waitForFunction(() => document.querySelector('[data-details] img')?.naturalWidth > 0);
    assert.equal(await tab.locator('[data-details] img').getAttribute('alt'), title);
    const pressed = await tab.locator('[data-chip][aria-pressed="true"]').allInnerTexts();
    assert.deepEqual(pressed, ['Best Quality (En İyi)']);
    // The held quality is outside the list: the list shows its first entry.
    const select = tab.getByLabel('Video Çözünürlüğü');
    assert.equal(await select.evaluate((s) => s.options[s.selectedIndex].text), 'En Yüksek Kalite (Otomatik)');
  });
  await page.screenshot({ path: join(shotsDir, 'single-details.png') });

  await check('single: audio shows the first bitrate for a saved value outside the list, a chip brings video back', async () => {
    await tab.getByRole('radio', { name: 'Sadece Ses' }).click();
    const bitrate = tab.getByLabel('Bit Hızı (Kalite)');
    assert.equal(await bitrate.evaluate((s) => s.options[s.selectedIndex].text), '320 kbps (En Yüksek)');
    assert.equal(await tab.locator('[data-chip][aria-pressed="true"]').count(), 0);
    await tab.getByLabel('Ses Formatı').selectOption('flac');
    await tab.locator('[data-chip]', { hasText: '1080p (FHD)' }).click();
    assert.equal(await tab.getByRole('radio', { name: 'Video (MP4)' }).getAttribute('aria-checked'), 'true');
    assert.deepEqual(await tab.locator('[data-chip][aria-pressed="true"]').allInnerTexts(), ['1080p (FHD)']);
  });

  await check('single: the advanced panel sends clip end alone, no fragments when cleared', async () => {
    await tab.getByRole('button', { name: /Gelişmiş İndirme Seçenekleri/ }).click();
    await tab.getByText('Gizle').waitFor();
    await tab.locator('[data-clip="start"]').fill('   ');
    await tab.locator('[data-clip="end"]').fill(' 00:02:45 ');
    await tab.locator('[data-fragments]').fill('');
    await tab.getByLabel('Altyazıları Videoya Göm').check();
    await tab.locator('[data-subtitle-lang]').fill('de');
    await tab.getByLabel('Sponsor Reklamlarını Atla').check();
  });
  await page.screenshot({ path: join(shotsDir, 'single-advanced.png'), fullPage: true });

  await check('single: start seeds the drawer with the title, sends the request, then "İndirme tamamlandı!"', async () => {
    await startButton.click();
    const busy = tab.getByRole('button', { name: 'İndirme Başlatılıyor...' });
    await busy.waitFor();
    assert.equal(await busy.isDisabled(), true);
    await page.waitForFunction(() => window.__bridge.held.start_download?.length === 1);
    const [request] = await starts();
    assert.match(request.id, /^dl-\d{13}$/);
    assert.deepEqual({ ...request, id: 'dl' }, {
      id: 'dl', url: 'https://v.example.invalid/watch?v=42', media_type: 'video', format: 'mp4', quality: '1080p (FHD)',
      download_dir: '/home/user/Downloads', clip_end: '00:02:45', embed_subtitles: true, embed_thumbnail: true,
      concurrent_fragments: 0, sponsorblock: true,
    });
    assert.equal(await drawer.getAttribute('data-drawer'), 'open');
    await drawer.getByText(`İndiriliyor: ${title}`).waitFor();
    await drawer.getByRole('button', { name: 'İptal Et' }).waitFor();
    await release(page, 'start_download', 0, { value: null });
    await toasts.filter({ hasText: 'İndirme tamamlandı!' }).waitFor();
    await startButton.waitFor();
  });

  await check('single: a cancelled download says "İndirme iptal edildi", no error', async () => {
    await startButton.click();
    await release(page, 'start_download', 1, { error: 'İşlem kullanıcı tarafından iptal edildi' });
    await toasts.filter({ hasText: 'İndirme iptal edildi' }).waitFor();
    assert.equal(await toasts.filter({ hasText: 'İndirme hatası' }).count(), 0);
  });

  await check('single: a download the core refuses before any event ends its drawer row with the error', async () => {
    await urlField.fill('www.example.invalid/v');
    await startButton.click();
    const text = 'Geçersiz girdi: URL http:// veya https:// ile başlamalı';
    await release(page, 'start_download', 2, { error: text });
    await toasts.filter({ hasText: `İndirme hatası: ${text}` }).waitFor();
    await drawer.getByText(text).waitFor();
    await drawer.getByText('Hata', { exact: true }).waitFor();
    assert.equal(await drawer.getByRole('button', { name: 'İptal Et' }).count(), 0);
    assert.equal((await starts()).at(-1).url, 'www.example.invalid/v');
  });
  await page.screenshot({ path: join(shotsDir, 'single-refused.png') });

  await check('single: of two overlapping fetches the later answer wins', async () => {
    await urlField.fill('https://a.example.invalid/slow');
    await urlField.press('Enter');
    await urlField.fill('https://a.example.invalid/fast');
    await urlField.press('Enter');
    await page.waitForFunction(() => window.__bridge.held.fetch_metadata?.length === 3);
    await release(page, 'fetch_metadata', 2, { value: { ...details, title: 'Hızlı', resolutions: ['Best Quality (En İyi)'] } });
    await tab.getByRole('button', { name: 'Bilgi Getir' }).waitFor();
    await release(page, 'fetch_metadata', 1, { value: { ...details, title: 'Yavaş' } });
    await toasts.filter({ hasText: 'Bulundu: Hızlı' }).waitFor();
    await page.waitForTimeout(100);
    assert.equal(await tab.locator('[data-details-title]').innerText(), 'Hızlı');
    assert.equal(await toasts.filter({ hasText: 'Bulundu: Yavaş' }).count(), 0);
    // "www..." fetches nothing at all.
    await urlField.fill('www.example.invalid');
    await tab.getByRole('button', { name: 'Bilgi Getir' }).click();
    assert.equal((await held(page, 'fetch_metadata')).length, 3);
  });

  await check('single: the clipboard without an address, and a refused clipboard, warn', async () => {
    await page.evaluate(() => (window.__bridge.clipboard = { text: 'merhaba dünya' }));
    await tab.getByRole('button', { name: 'Panodan Yapıştır' }).click();
    await toasts.filter({ hasText: 'Panodaki içerik geçerli bir link değil' }).waitFor();
    assert.equal(await urlField.inputValue(), 'www.example.invalid');
    await page.evaluate(() => (window.__bridge.clipboard = { fail: true }));
    await tab.getByRole('button', { name: 'Panodan Yapıştır' }).click();
    await toasts.filter({ hasText: 'Panoya erişilemedi' }).waitFor();
  });

  await check('single: choosing a folder saves the settings and re-seeds the tab', async () => {
    await tab.locator('[data-fragments]').fill('9');
    await tab.getByRole('button', { name: 'Değiştir' }).click();
    await toasts.filter({ hasText: 'Ayarlar kaydedildi' }).waitFor();
    const saved = (await messages()).filter((m) => m.cmd === 'update_config').map((m) => m.args.newConfig);
    assert.deepEqual(saved, [{ ...setup.config, download_dir: '/srv/medya/yeni' }]);
    const open = (await messages()).filter((m) => m.op === 'dialog.open').map((m) => m.args);
    assert.deepEqual(open, [{ directory: true, default_path: '/home/user/Downloads' }]);
    await tab.locator('[data-folder]', { hasText: '/srv/medya/yeni' }).waitFor();
    // The saved settings replace the store's, and the tab takes them on its next render.
    await page.waitForFunction(() => document.querySelector('[data-fragments]').value === '4');
    assert.equal(await tab.getByLabel('Altyazıları Videoya Göm').isChecked(), false);
  });

  await check('single: the page threw nothing', async () => {
    assert.deepEqual(pageErrors, []);
  });
  await page.close();

  {
    const { page: small, messages: smallMessages } = await openPage(
      { config, dependencies: readyTools, hold: ['start_download'], answers: { fetch_metadata: details } },
      { width: 900, height: 600 },
    );
    const smallTab = small.locator('[data-tab-view="single"]');
    await check('single at 900 x 600: nothing overflows sideways, the start button is reachable', async () => {
      await smallTab.locator('#single-url').fill('https://v.example.invalid/watch?v=42');
      await smallTab.locator('#single-url').press('Enter');
      await smallTab.locator('[data-details-title]').waitFor();
      await smallTab.getByRole('button', { name: /Gelişmiş/ }).click();
      const main = small.locator('main');
      const { scrollWidth, clientWidth } = await main.evaluate((el) => ({ scrollWidth: el.scrollWidth, clientWidth: el.clientWidth }));
      assert.ok(scrollWidth <= clientWidth, `the tab overflows: ${scrollWidth} > ${clientWidth}`);
      await smallTab.getByRole('button', { name: 'İndirmeyi Başlat' }).click();
      await small.waitForFunction(() => window.__bridge.held.start_download?.length === 1);
      assert.equal((await smallMessages()).filter((m) => m.cmd === 'start_download').length, 1);
    });
    await small.screenshot({ path: join(shotsDir, 'single-900.png') });
    await small.close();
  }
}
