// The Kick tab with the recording bridge: the search and its guards, a live channel with its
// card, recording and item downloads (addresses under way refused), the clip list, an offline
// channel with empty lists, and a discovery that finds nothing.
import { join } from 'node:path';

export default async function kickFlow({ check, openPage, release, held, config, readyTools, shotsDir, assert }) {
  const { page, messages, pageErrors } = await openPage({ config, dependencies: readyTools, hold: ['discover_kick', 'start_download'] });
  const origin = new URL(page.url()).origin;
  await page.locator('header').getByRole('button', { name: 'Kick Studio' }).click();
  const tab = page.locator('[data-tab-view="kick"]');
  const toasts = page.locator('[data-toast]');
  const field = tab.locator('input');
  const find = tab.getByRole('button', { name: 'Kanalı Bul' });
  const commands = async (cmd) => (await messages()).filter((m) => m.cmd === cmd).map((m) => m.args);
  const markup = 'Gece <b>yayını</b> <img src=x onerror="window.__pwned=1">';
  const grouped = await page.evaluate(() => (12345).toLocaleString());
  const live = {
    channel: {
      channel_name: 'gezgin_kedi', is_live: true, stream_title: markup, viewer_count: 12345, category: 'Just Chatting',
      playback_url: 'https://cdn.example.invalid/gezgin_kedi/live.m3u8', avatar_url: `${origin}/logo.png`,
    },
    vods: [
      { id: '101', title: `Uzun yayın ${markup}`, duration: '01:30:00', views: 4321, date: '2026-12-01', url: 'https://kick.example.invalid/gezgin_kedi/videos/101', thumbnail: `${origin}/logo.png` },
      { id: '102', title: 'Kısa yayın', duration: '12:05', views: 0, date: '—', url: 'https://kick.example.invalid/gezgin_kedi/videos/102', thumbnail: 'javascript:alert(1)' },
    ],
    clips: [
      { id: 'c1', title: 'Gol anı', duration: '00:30', views: 9876, date: '2026-12-02', url: 'https://clips.example.invalid/c1.mp4', thumbnail: null, creator: 'izleyici_7' },
      { id: 'c2', title: 'Sessiz klip', duration: '00:10', views: 5, date: '2026-12-03', url: 'https://clips.example.invalid/c2.mp4', thumbnail: null, creator: null },
    ],
  };

  await check('kick: blank text disables the search; Enter on blanks warns and sends nothing', async () => {
    await tab.getByText('Kick Yayıncı Arama (Kanal Adı veya Link)').waitFor();
    assert.match(await field.getAttribute('placeholder'), /^örn: /);
    assert.equal(await find.isDisabled(), true);
    await field.fill('   ');
    assert.equal(await find.isDisabled(), true);
    await field.press('Enter');
    await toasts.filter({ hasText: 'Lütfen bir Kick kanal adı veya linki girin' }).waitFor();
    assert.deepEqual(await commands('discover_kick'), []);
  });

  await check('kick: a live channel: trimmed request, card, counts and markup as text', async () => {
    await field.fill('  Gezgin_Kedi ');
    await field.press('Enter');
    await field.press('Enter'); // ignored while the first discovery runs
    assert.deepEqual(await held(page, 'discover_kick'), [{ input: 'Gezgin_Kedi' }]);
    assert.equal(await find.isDisabled(), true);
    await release(page, 'discover_kick', 0, { value: live });
    await toasts.filter({ hasText: 'gezgin_kedi kanalı yüklendi' }).waitFor();
    const card = tab.locator('[data-kick-channel]');
    await card.locator('[data-badge="live"]', { hasText: 'CANLI' }).waitFor();
    assert.equal(await card.locator('[data-viewers]').innerText(), `${grouped} İzleyici`);
    await card.getByText('Just Chatting').waitFor();
    await card.getByText(markup, { exact: true }).waitFor();
    await page.waitForFunction(() => document.querySelector('[data-kick-channel] img')?.naturalWidth > 0);
    assert.equal(await card.locator('img').getAttribute('alt'), 'gezgin_kedi');
    await card.getByRole('button', { name: 'Geçmiş Yayınlar (VODs) (2)' }).waitFor();
    await card.getByRole('button', { name: 'Klipler (2)' }).waitFor();
    const list = tab.locator('[data-kick-list="vods"]');
    await list.getByText('Geçmiş Yayınlar (2)').waitFor();
    assert.equal(await list.locator('li').count(), 2);
    await list.locator('li').first().getByText(`${(4321).toLocaleString()} izlenme`).waitFor();
    await list.locator('li').first().getByText('01:30:00').waitFor();
    // A picture address that is not http(s) draws nothing; markup stays text.
    assert.equal(await list.locator('li').nth(1).locator('img').count(), 0);
    assert.equal(await list.locator('li b').count(), 0);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
  });
  await page.screenshot({ path: join(shotsDir, 'kick-live.png') });

  await check('kick: the record button says a recording is under way; a stop is not a failure', async () => {
    const card = tab.locator('[data-kick-channel]');
    await card.getByRole('button', { name: 'Canlı Yayını Kaydet (MP4)' }).click();
    const running = card.getByRole('button', { name: 'Kayıt Sürüyor...' });
    await running.waitFor();
    assert.equal(await running.isDisabled(), true);
    const [{ request }] = await held(page, 'start_download');
    assert.match(request.id, /^kick-live-\d{13}$/);
    assert.deepEqual({ ...request, id: '' }, {
      id: '', url: 'https://cdn.example.invalid/gezgin_kedi/live.m3u8', media_type: 'video', format: 'mp4', quality: 'best',
      download_dir: '/home/user/Downloads',
    });
    await page.locator('[data-drawer="open"]').getByText('CANLI YAYIN KAYDI').waitFor();
    await page.locator('[data-drawer]').getByText('🔴 gezgin_kedi Canlı Yayını Kaydediliyor...').waitFor();
    await page.screenshot({ path: join(shotsDir, 'kick-recording.png') });
    await release(page, 'start_download', 0, { error: 'İndirme kullanıcı tarafından iptal edildi' });
    await toasts.filter({ hasText: 'Canlı yayın kaydı durduruldu' }).waitFor();
    await card.getByRole('button', { name: 'Canlı Yayını Kaydet (MP4)' }).waitFor();
    assert.equal(await toasts.filter({ hasText: 'Yayın kaydı başlatılamadı' }).count(), 0);
    await card.getByRole('button', { name: 'Canlı Yayını Kaydet (MP4)' }).click();
    await release(page, 'start_download', 1, { value: null });
    await toasts.filter({ hasText: 'Canlı yayın kaydı tamamlandı' }).waitFor();
  });

  await check('kick: every row under way shows "İndiriliyor..." until its own download ends', async () => {
    const rows = tab.locator('[data-kick-list="vods"] li');
    await rows.nth(0).getByRole('button', { name: 'İndir' }).click();
    await rows.nth(0).getByRole('button', { name: 'İndiriliyor...' }).waitFor();
    await rows.nth(1).getByRole('button', { name: 'İndir' }).click();
    await rows.nth(1).getByRole('button', { name: 'İndiriliyor...' }).waitFor();
    assert.equal(await rows.nth(0).getByRole('button', { name: 'İndiriliyor...' }).isDisabled(), true);
    const starts = (await held(page, 'start_download')).slice(2).map((a) => a.request);
    assert.deepEqual(starts.map((r) => r.url), live.vods.map((v) => v.url));
    assert.ok(starts.every((r) => /^kick-item-\d{13}$/.test(r.id)));
    await release(page, 'start_download', 3, { error: 'İndirme Hatası: HTTP 404' });
    await toasts.filter({ hasText: 'İndirme hatası: İndirme Hatası: HTTP 404' }).waitFor();
    await rows.nth(1).getByRole('button', { name: 'İndir' }).waitFor();
    assert.equal(await rows.nth(0).getByRole('button', { name: 'İndiriliyor...' }).isDisabled(), true);
    await release(page, 'start_download', 2, { value: null });
    await toasts.filter({ hasText: 'Tamamlandı: Uzun yayın' }).waitFor();
    await rows.nth(0).getByRole('button', { name: 'İndir' }).waitFor();
    assert.equal((await held(page, 'start_download')).length, 4);
  });

  await check('kick: clips show their author only when known, views without a word, no duration', async () => {
    await tab.getByRole('button', { name: 'Klipler (2)' }).click();
    const list = tab.locator('[data-kick-list="clips"]');
    await list.getByText('Klipler (2)').waitFor();
    const first = await list.locator('li').nth(0).innerText();
    const second = await list.locator('li').nth(1).innerText();
    assert.ok(first.includes('Oluşturan:') && first.includes('izleyici_7') && first.includes((9876).toLocaleString()), first);
    assert.ok(!second.includes('Oluşturan') && !first.includes('izlenme') && !first.includes('00:30'), `${first} | ${second}`);
  });

  await check('kick: an offline channel with empty lists: grey badge, no viewers, no record button', async () => {
    await field.fill('sessiz_kanal');
    await find.click();
    await release(page, 'discover_kick', 1, {
      value: { channel: { channel_name: 'sessiz_kanal', is_live: false, stream_title: null, viewer_count: null, category: null, playback_url: null, avatar_url: null }, vods: [], clips: [] },
    });
    await toasts.filter({ hasText: 'sessiz_kanal kanalı yüklendi' }).waitFor();
    const card = tab.locator('[data-kick-channel]');
    await card.locator('[data-badge="offline"]', { hasText: 'Çevrimdışı' }).waitFor();
    assert.equal(await card.locator('[data-initials]').innerText(), 'SE');
    assert.equal(await card.locator('[data-viewers]').count(), 0);
    assert.equal(await card.getByRole('button', { name: 'Canlı Yayını Kaydet (MP4)' }).count(), 0);
    // The sub-tab chosen before stays chosen.
    await tab.locator('[data-kick-list="clips"]').getByText('Kayıtlı klip bulunamadı.').waitFor();
    await card.getByRole('button', { name: 'Geçmiş Yayınlar (VODs) (0)' }).click();
    await tab.locator('[data-kick-list="vods"]').getByText('Kayıtlı geçmiş yayın bulunamadı.').waitFor();
  });
  await page.screenshot({ path: join(shotsDir, 'kick-offline.png') });

  await check('kick: a discovery that finds nothing warns, shows no card and the empty list; a failure keeps the result', async () => {
    await field.fill(' yok_boyle ');
    await find.click();
    await release(page, 'discover_kick', 2, { value: { channel: null, vods: [], clips: [] } });
    await toasts.filter({ hasText: 'Kanal bulunamadı:' }).waitFor();
    assert.equal(await toasts.filter({ hasText: 'kanalı yüklendi' }).filter({ hasText: 'yok_boyle' }).count(), 0);
    assert.equal(await tab.locator('[data-kick-channel]').count(), 0);
    await tab.locator('[data-kick-list="vods"]').getByText('Kayıtlı geçmiş yayın bulunamadı.').waitFor();
    await page.screenshot({ path: join(shotsDir, 'kick-nothing.png') });
    await field.fill('https://kick.com/video/1');
    await find.click();
    await release(page, 'discover_kick', 3, { error: 'Geçersiz Girdi: Geçerli bir Kick kanal adı bulunamadı' });
    await toasts.filter({ hasText: 'Kanal sorgulanamadı: Geçersiz Girdi: Geçerli bir Kick kanal adı bulunamadı' }).waitFor();
    await tab.locator('[data-kick-list="vods"]').waitFor();
  });

  await check('kick: leaving the tab drops its state; the page threw nothing', async () => {
    await page.locator('header').getByRole('button', { name: 'Geçmiş' }).click();
    await page.locator('header').getByRole('button', { name: 'Kick Studio' }).click();
    assert.equal(await tab.locator('input').inputValue(), '');
    assert.equal(await tab.locator('[data-kick-list]').count(), 0);
    assert.deepEqual(pageErrors, []);
  });
  await page.close();
}
