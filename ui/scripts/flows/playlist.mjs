// The playlist tab with the recording bridge: the range request, the seed, both end toasts, the
// skip-errors box saved as ignore_errors, the folder choice, and screenshots at two sizes.
import { join } from 'node:path';

export default async function playlistFlow({ check, openPage, release, held, config, readyTools, shotsDir, assert }) {
  const { page, messages, pageErrors } = await openPage({
    config, dependencies: readyTools, hold: ['start_download'], folder: '/tmp/secilen klasör',
  });
  const tab = page.locator('[data-tab-view="playlist"]');
  const toasts = page.locator('[data-toast]');
  const start = page.getByRole('button', { name: 'Tüm Listeyi İndir' });
  // As the shell receives it: keys holding undefined are left out.
  const sent = (request) => JSON.parse(JSON.stringify({ ...request, id: 'x' }));
  const saved = async () => (await messages()).filter((m) => m.cmd === 'update_config').map((m) => m.args.newConfig);

  await page.locator('header').getByRole('button', { name: 'Oynatma Listesi' }).click();
  await tab.waitFor();

  await check('playlist: seeded folder and skip-errors box, start disabled while the address is blank', async () => {
    await tab.getByText('/home/user/Downloads').waitFor();
    const box = tab.getByRole('checkbox', { name: 'Hatalı veya gizli videoları atla, listeyi kesintisiz indirmeye devam et' });
    assert.equal(await box.isChecked(), true);
    assert.equal(await tab.getByPlaceholder('1', { exact: true }).inputValue(), '1');
    assert.equal(await tab.getByPlaceholder('Tümü').inputValue(), '');
    await tab.getByText('Boş bırakırsanız listenin sonuna kadar tüm videolar indirilir.').waitFor();
    assert.equal(await start.isDisabled(), true);
    await tab.locator('[data-field="playlist-address"]').fill('   ');
    assert.equal(await start.isDisabled(), true);
  });

  await check('playlist: a range download seeds the drawer, is busy until it ends, then says it finished', async () => {
    await tab.locator('[data-field="playlist-address"]').fill('  http://127.0.0.1:9/liste.html ');
    await tab.getByPlaceholder('1', { exact: true }).fill('2');
    await tab.getByPlaceholder('Tümü').fill('3');
    await tab.getByRole('combobox').selectOption('720p');
    await start.click();
    const busy = page.getByRole('button', { name: 'Listeyi İşleme Alınıyor...' });
    await busy.waitFor();
    assert.equal(await busy.isDisabled(), true);
    const [args] = await held(page, 'start_download');
    assert.match(args.request.id, /^playlist-\d{13}$/);
    assert.deepEqual(sent(args.request), {
      id: 'x', url: 'http://127.0.0.1:9/liste.html', media_type: 'video', format: 'mp4', quality: '720p',
      download_dir: '/home/user/Downloads', playlist_start: 2, playlist_end: 3,
    });
    await page.locator('[data-drawer="open"]').getByText('Oynatma listesi indiriliyor...').waitFor();
    await page.screenshot({ path: join(shotsDir, 'playlist-busy.png') });
    await release(page, 'start_download', 0, { value: null });
    await toasts.filter({ hasText: 'Oynatma listesi indirme işlemi tamamlandı' }).waitFor();
    await start.waitFor();
  });

  await check('playlist: audio sends mp3 at 320k, a cleared start sends no range, a cancellation is told as one', async () => {
    await tab.getByRole('radio', { name: 'Ses (MP3 320k)' }).click();
    assert.equal(await tab.getByRole('combobox').count(), 0);
    await tab.getByPlaceholder('1', { exact: true }).fill('');
    await tab.getByPlaceholder('Tümü').fill('');
    await start.click();
    const args = (await held(page, 'start_download'))[1];
    assert.deepEqual(sent(args.request), {
      id: 'x', url: 'http://127.0.0.1:9/liste.html', media_type: 'audio', format: 'mp3', quality: '320k',
      download_dir: '/home/user/Downloads',
    });
    await release(page, 'start_download', 1, { error: 'İşlem kullanıcı tarafından iptal edildi' });
    await toasts.filter({ hasText: 'İndirme iptal edildi' }).waitFor();
    assert.equal(await toasts.filter({ hasText: 'başlatılamadı' }).count(), 0);
    // Video again brings back the quality chosen before.
    await tab.getByRole('radio', { name: 'Video (MP4)' }).click();
    assert.equal(await tab.getByRole('combobox').inputValue(), '720p');
  });

  await check('playlist: a failure keeps "başlatılamadı" with the core\'s text', async () => {
    await start.click();
    await release(page, 'start_download', 2, { error: 'İndirme hatası: yt-dlp 1 koduyla çıktı' });
    await toasts.filter({ hasText: 'Oynatma listesi başlatılamadı: İndirme hatası: yt-dlp 1 koduyla çıktı' }).waitFor();
  });

  await check('playlist: the skip-errors box is saved as ignore_errors, the folder choice as download_dir', async () => {
    const box = tab.getByRole('checkbox');
    await box.uncheck();
    await page.waitForFunction(() => window.__bridge.messages.some((m) => m.cmd === 'update_config'));
    assert.deepEqual(await saved(), [{ ...config, ignore_errors: false }]);
    await toasts.filter({ hasText: 'Ayarlar kaydedildi' }).first().waitFor();
    assert.equal(await box.isChecked(), false);
    await tab.getByRole('button', { name: 'Değiştir' }).click();
    await tab.getByText('/tmp/secilen klasör').waitFor();
    await page.waitForFunction(() => window.__bridge.messages.filter((m) => m.cmd === 'update_config').length === 2);
    assert.deepEqual((await saved())[1], { ...config, ignore_errors: false, download_dir: '/tmp/secilen klasör' });
    // The save re-seeds from the saved settings: the box keeps the saved "off".
    assert.equal(await box.isChecked(), false);
  });

  await check('playlist: nothing overflows sideways at 1040 and 900', async () => {
    for (const size of [{ width: 1040, height: 720 }, { width: 900, height: 600 }]) {
      await page.setViewportSize(size);
      const over = await page.locator('main').evaluate((el) => el.scrollWidth - el.clientWidth);
      assert.ok(over <= 0, `main overflows by ${over} at ${size.width}`);
    }
    await page.setViewportSize({ width: 1040, height: 720 });
  });

  await check('playlist: threw nothing', () => assert.deepEqual(pageErrors, []));
  // Pictures of the filled tab for a person to look at: drawer folded, column from its top.
  await tab.locator('[data-field="playlist-address"]').fill('http://127.0.0.1:8080/liste.html');
  await tab.getByPlaceholder('1', { exact: true }).fill('2');
  await tab.getByPlaceholder('Tümü').fill('5');
  await page.locator('[data-drawer]').getByTitle('Paneli Gizle').click();
  for (const [width, height] of [[1040, 720], [900, 600]]) {
    await page.setViewportSize({ width, height });
    await page.locator('main').evaluate((el) => el.scrollTo(0, 0));
    await page.screenshot({ path: join(shotsDir, `playlist-${width}.png`) });
  }
  await page.close();

  {
    const { page, messages } = await openPage({ dependencies: readyTools, failures: { get_config: 'Bulunamadı: yok' } });
    await check('playlist without settings: "Varsayılan Klasör" and no download_dir', async () => {
      await page.locator('header').getByRole('button', { name: 'Oynatma Listesi' }).click();
      const tab = page.locator('[data-tab-view="playlist"]');
      await tab.getByText('Varsayılan Klasör', { exact: true }).waitFor();
      await tab.locator('[data-field="playlist-address"]').fill('https://v.example.invalid/list');
      await tab.getByRole('checkbox').uncheck();
      await tab.getByRole('button', { name: 'Tüm Listeyi İndir' }).click();
      await page.locator('[data-toast]', { hasText: 'Oynatma listesi indirme işlemi tamamlandı' }).waitFor();
      const sent = (await messages()).filter((m) => m.cmd === 'start_download')[0].args.request;
      assert.equal('download_dir' in sent, false);
      assert.equal(sent.playlist_start, 1);
      assert.equal((await messages()).filter((m) => m.cmd === 'update_config').length, 0);
    });
    await page.close();
  }
}
