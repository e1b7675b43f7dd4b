// The settings tab, the update banner and the update dialog, driven as a user would.
import { join } from 'node:path';

const handle = { id: 7, version: '3.7.0', current_version: '3.6.0', date: '2026-12-01', notes: 'Daha hızlı indirme\nHata düzeltmeleri' };
const progressEvent = (event, data) => ({ event: 'update-download-progress', payload: { id: 7, event, data } });

export default async function settingsFlow({ check, openPage, release, held, config, readyTools, shotsDir, assert }) {
  const tools = { ...readyTools, deno_installed: false, deno_version: null };
  const open = async (setup) => {
    const opened = await openPage({ config, dependencies: tools, ...setup });
    const { page } = opened;
    // The shell tells the page its update folder before the page runs.
    await page.addInitScript(() => {
      window.__vantrel_updater = Object.freeze({ server: 'https://updates.vantrel.example/updates/vantrel' });
    });
    await page.reload();
    await page.waitForSelector('header');
    return opened;
  };
  const toastTexts = (page) => page.locator('[data-toast]').allInnerTexts();
  const sent = async (page, cmd) =>
    (await page.evaluate(() => window.__bridge.messages)).filter((m) => m.cmd === cmd).map((m) => m.args);

  {
    const { page, emit, pageErrors } = await open({
      hold: ['install_ytdlp'],
      answers: { get_diagnostic_report: 'Vantrel 3.6.0 tanılama raporu' },
      clipboard: { text: '' },
      folder: '/home/user/Videolar',
    });
    await page.getByRole('button', { name: 'Ayarlar' }).click();
    const view = page.locator('[data-tab-view="settings"]');

    await check('settings: three tool cards, their states and the tools folder', async () => {
      await view.waitFor();
      const cards = await view.locator('[data-tool]').allInnerTexts();
      assert.deepEqual(
        cards.map((c) => c.split('\n').filter(Boolean)),
        [
          ['yt-dlp', 'Hazır', '2026.01.01', 'Güncelle'],
          ['ffmpeg', 'Hazır', 'ffmpeg version 7', 'Yeniden Kur'],
          ['deno (PO Token)', 'Opsiyonel', 'Yüklü değil', 'Kur'],
        ],
      );
      assert.ok((await view.innerText()).includes('Motor Konumu: /home/user/.config/Vantrel/bin'));
      assert.ok((await view.innerText()).includes('Dağıtım Sunucusu: https://updates.vantrel.example/updates/vantrel'));
      const listens = (await page.evaluate(() => window.__bridge.messages)).filter((m) => m.op === 'event.listen');
      assert.ok(listens.some((m) => m.args.event === 'dep-install-progress'));
    });
    await page.screenshot({ path: join(shotsDir, 'settings-top.png') });

    await check('settings: an install disables every button, shows the progress, then toasts and rechecks', async () => {
      const checksBefore = (await sent(page, 'check_dependencies')).length;
      await view.locator('[data-tool="ytdlp"] button').click();
      await page.waitForFunction(() => [...document.querySelectorAll('[data-tool] button')].every((b) => b.disabled));
      await emit([{ event: 'dep-install-progress', payload: { name: 'yt-dlp', percent: 80, message: 'yt-dlp indirildi, kuruluyor...' } }]);
      const panel = view.locator('[data-install-progress]');
      await panel.waitFor();
      assert.deepEqual((await panel.innerText()).split('\n').filter(Boolean), ['yt-dlp indirildi, kuruluyor...', '%80']);
      await page.screenshot({ path: join(shotsDir, 'settings-installing.png') });
      await release(page, 'install_ytdlp', 0, { value: '2026.02.02' });
      await page.waitForFunction(() => [...document.querySelectorAll('[data-tool] button')].every((b) => !b.disabled));
      assert.equal(await panel.count(), 0);
      assert.ok((await toastTexts(page)).some((t) => t.includes('ytdlp kurulumu tamamlandı!')));
      assert.equal((await sent(page, 'check_dependencies')).length, checksBefore + 1);
    });

    await check('settings: progress of an install this view did not start shows too', async () => {
      await emit([{ event: 'dep-install-progress', payload: { name: 'ffmpeg', percent: 10, message: 'ffmpeg indiriliyor...' } }]);
      await view.locator('[data-install-progress]').waitFor();
      assert.equal(await view.locator('[data-tool] button:disabled').count(), 0);
    });

    await check('settings: edits go to the working copy and "Ayarları Kaydet" sends every key', async () => {
      await view.getByLabel('Tarayıcıdan Çek').check();
      await view.getByLabel('Hedef Tarayıcı').selectOption('firefox');
      await view.getByLabel('cookies.txt Dosyası').check();
      assert.equal(await view.getByPlaceholder('cookies.txt seçilmedi').inputValue(), '');
      await view.getByRole('button', { name: 'Gözat' }).click();
      await view.getByText('/home/user/Videolar').waitFor();
      await view.getByPlaceholder('Limitsiz').fill('5M');
      await view.getByPlaceholder('Doğrudan Bağlantı').fill('socks5://127.0.0.1:1080');
      await view.getByLabel('SponsorBlock (Reklam & Girişleri Kes)').check();
      await view.getByLabel('Altyazıları Otomatik Göm (tr,en)').check();
      await view.locator('#concurrent_fragments').fill('9');
      await view.getByLabel('Uygulama açılırken güncellemeleri otomatik denetle ve kur').uncheck();
      assert.equal((await sent(page, 'update_config')).length, 0);
      await page.screenshot({ path: join(shotsDir, 'settings-edited.png'), fullPage: true });
      await view.getByRole('button', { name: 'Ayarları Kaydet' }).click();
      await page.waitForFunction(() => window.__bridge.messages.some((m) => m.cmd === 'update_config'));
      const [{ newConfig }] = await sent(page, 'update_config');
      assert.deepEqual(newConfig, {
        ...config, cookies_mode: 'file', cookies_browser: 'firefox', download_dir: '/home/user/Videolar', speed_limit: '5M',
        proxy: 'socks5://127.0.0.1:1080', sponsorblock_remove: true, embed_subtitles: true, concurrent_fragments: 9,
        auto_update_on_startup: false,
      });
      assert.deepEqual(Object.keys(newConfig), Object.keys(config));
      await page.waitForFunction(() => [...document.querySelectorAll('[data-toast]')].some((t) => t.innerText.includes('Ayarlar kaydedildi')));
    });

    await check('settings: the theme switch drops unsaved edits', async () => {
      await view.getByPlaceholder('Limitsiz').fill('1K');
      await page.locator('header [data-theme-icon]').click();
      await page.waitForFunction(() => window.__bridge.messages.filter((m) => m.cmd === 'update_config').length === 2);
      await page.waitForFunction(() => document.querySelector('input[placeholder="Limitsiz"]').value === '5M');
    });

    await check('settings: the report goes to the clipboard', async () => {
      await view.getByRole('button', { name: 'Tanılama Raporunu Kopyala' }).click();
      await page.waitForFunction(() => window.__bridge.clipboard.text === 'Vantrel 3.6.0 tanılama raporu');
      await page.waitForFunction(() =>
        [...document.querySelectorAll('[data-toast]')].some((t) => t.innerText.includes('Sistem teşhis raporu panoya kopyalandı!')),
      );
    });

    await check('settings: a declined reset sends nothing, a confirmed one resets', async () => {
      const questions = [];
      page.once('dialog', (d) => {
        questions.push(d.message());
        void d.dismiss();
      });
      await view.getByRole('button', { name: 'Varsayılan Ayarlara Sıfırla' }).click();
      assert.deepEqual(questions, ['Tüm ayarları varsayılan fabrika değerlerine sıfırlamak istediğinizden emin misiniz?']);
      assert.equal((await sent(page, 'reset_config_to_defaults')).length, 0);
      page.once('dialog', (d) => void d.accept());
      await view.getByRole('button', { name: 'Varsayılan Ayarlara Sıfırla' }).click();
      await page.waitForFunction(() => window.__bridge.messages.some((m) => m.cmd === 'reset_config_to_defaults'));
    });

    await check('settings: a manual check with no update says so', async () => {
      await view.getByRole('button', { name: 'Güncellemeleri Şimdi Kontrol Et' }).click();
      await page.waitForFunction(() =>
        [...document.querySelectorAll('[data-toast]')].some((t) => t.innerText.includes('Tebrikler, en güncel sürümü kullanıyorsunuz.')),
      );
    });
    assert.deepEqual(pageErrors, []);
    await page.close();
  }

  {
    const { page } = await open({ shellFailures: { 'updater.check': 'Güncelleme sunucusuna bağlanılamadı' } });
    await check('settings: a manual check with the server down warns, the start-up one stays silent', async () => {
      await page.getByRole('button', { name: 'Ayarlar' }).click();
      assert.deepEqual(await toastTexts(page), []);
      await page.getByRole('button', { name: 'Güncellemeleri Şimdi Kontrol Et' }).click();
      await page.waitForFunction(() =>
        [...document.querySelectorAll('[data-toast]')].some((t) => t.innerText.includes('Güncelleme sunucusuna şu anda erişilemiyor.')),
      );
    });
    await page.close();
  }

  {
    const { page, emit } = await open({
      config: { ...config, auto_update_on_startup: false },
      shell: { 'updater.check': handle },
      holdShell: ['updater.download_and_install'],
    });
    const banner = page.locator('[data-update-banner]');
    const modal = page.locator('[data-update-modal]');

    await check('banner: the start-up check with the option off announces with a toast', async () => {
      await banner.waitFor();
      assert.equal(
        (await banner.innerText()).replace(/\s+/g, ' ').trim(),
        'Yeni sürüm (3.7.0) yayınlandı! Sürüm notlarını inceleyin ve tek tıkla güncelleyin. Güncelle',
      );
      assert.ok((await toastTexts(page)).some((t) => t.includes('Yeni sürüm (3.7.0) mevcut! Güncellemek için tıklayın.')));
      assert.equal(await modal.count(), 0);
      const box = await banner.boundingBox();
      assert.equal(box.y, 48); // directly under the title bar
    });
    await page.screenshot({ path: join(shotsDir, 'update-banner.png') });

    await check('banner: "Güncelle" opens the dialog without installing', async () => {
      await banner.getByRole('button', { name: 'Güncelle' }).click();
      await modal.waitFor();
      assert.equal(await banner.count(), 0);
      const text = await modal.innerText();
      for (const part of ['Yeni Güncelleme Mevcut!', '3.6.0', '3.7.0', 'Sürüm Notları:', 'Daha hızlı indirme\nHata düzeltmeleri', 'Daha Sonra', 'Şimdi Güncelle']) {
        assert.ok(text.includes(part), `${part} missing in ${text}`);
      }
      assert.equal((await held(page, 'updater.download_and_install')).length, 0);
    });
    await page.screenshot({ path: join(shotsDir, 'update-dialog.png') });

    await check('dialog: the install shows sizes and locks the dialog until it fails', async () => {
      await modal.getByRole('button', { name: 'Şimdi Güncelle' }).click();
      await page.waitForFunction(() => (window.__bridge.held['updater.download_and_install'] ?? []).length === 1);
      assert.deepEqual(await held(page, 'updater.download_and_install'), [{ id: 7 }]);
      await emit([progressEvent('Started', { content_length: 52428800 }), progressEvent('Progress', { chunk_length: 26214400 })]);
      await page.waitForFunction(() => document.querySelector('[data-update-sizes]')?.innerText === '25.0 MB / 50.0 MB (%50)');
      const text = await modal.innerText();
      assert.ok(text.includes('İndiriliyor & Doğrulanıyor...'));
      assert.ok(text.includes('İndirme tamamlandığında uygulama otomatik olarak yeniden başlatılacaktır.'));
      assert.ok(!text.includes('Daha Sonra'));
      assert.equal(await modal.locator('[data-update-close]').count(), 0);
      assert.equal(await modal.locator('[data-update-bar]').evaluate((el) => el.style.width), '50%');
      assert.ok(await modal.getByRole('button', { name: 'Yükleniyor...' }).isDisabled());
      await page.screenshot({ path: join(shotsDir, 'update-installing.png') });
      await release(page, 'updater.download_and_install', 0, { error: 'İmza doğrulanamadı' });
      await modal.getByRole('button', { name: 'Şimdi Güncelle' }).waitFor();
      assert.ok((await modal.innerText()).includes('Daha Sonra'));
      assert.equal(await modal.locator('[data-update-close]').count(), 1);
      assert.ok((await toastTexts(page)).some((t) => t.includes('Güncelleme yüklenirken hata oluştu: İmza doğrulanamadı')));
    });

    await check('dialog: a second try starts at 0, "Daha Sonra" closes', async () => {
      await modal.getByRole('button', { name: 'Şimdi Güncelle' }).click();
      await page.waitForFunction(() => document.querySelector('[data-update-sizes]')?.innerText === '0 B / 0 B (%0)');
      await release(page, 'updater.download_and_install', 1, { error: 'bağlantı kesildi' });
      await modal.getByRole('button', { name: 'Daha Sonra' }).click();
      assert.equal(await modal.count(), 0);
    });
    await page.close();
  }

  {
    const { page } = await open({ config: { ...config, auto_update_on_startup: true }, shell: { 'updater.check': handle },
      holdShell: ['updater.download_and_install'] });
    await check('dialog: the start-up check with the option on installs at once, no banner, no toast', async () => {
      await page.waitForFunction(() => (window.__bridge.held['updater.download_and_install'] ?? []).length === 1);
      await page.locator('[data-update-modal] [data-update-progress]').waitFor();
      assert.equal(await page.locator('[data-update-banner]').count(), 0);
      assert.deepEqual(await toastTexts(page), []);
    });
    await page.close();
  }

  {
    const { page } = await open({ failures: { get_config: 'G/Ç hatası: okunamadı' }, shell: { 'updater.check': handle } });
    await check('start-up: settings that cannot be loaded announce the update instead of installing it', async () => {
      await page.locator('[data-update-banner]').waitFor();
      assert.equal(
        (await page.evaluate(() => window.__bridge.messages)).filter((m) => m.op === 'updater.download_and_install').length,
        0,
      );
    });
    await page.close();
  }
}
