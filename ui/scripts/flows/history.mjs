// The history tab with the recording bridge: 200 entries with the frame times of typing a
// search through them, the search rules, the file actions, removal, clearing and both empty
// states.
import { join } from 'node:path';

const FORMATS = ['mp4', 'mp3', 'webm', 'FLAC', 'm4a', 'mkv', 'opus', 'wav'];
function entries(count) {
  return Array.from({ length: count }, (_, i) => ({
    id: `dl-${1765700000000 - i}`,
    date: `${String(1 + (i % 28)).padStart(2, '0')}.11.2026 ${String(i % 24).padStart(2, '0')}:15`,
    title: i === 3 ? 'Istanbul <b>gece</b> turu' : `Kayıt ${i} ${['Konser', 'Podcast', 'Belgesel', 'Maç özeti'][i % 4]}`,
    url: `https://v.example.invalid/${i}`,
    format: FORMATS[i % FORMATS.length],
    size: i % 10 === 1 ? '—' : i % 10 === 2 ? '' : `${(i * 3.7 + 1).toFixed(1)} MB`,
    file_path: i === 5 ? '' : `/home/user/Downloads/Kayıt ${i}.${FORMATS[i % FORMATS.length].toLowerCase()}`,
    status: 'completed',
  }));
}

// Frame gaps seen by requestAnimationFrame while "kayıt 1 konser" is typed, taken back, and
// "MP3" typed (the last state the later checks rely on).
async function typingFrames(page, field) {
  await page.evaluate(() => {
    const seen = { gaps: [] };
    window.__frames = seen;
    let last = performance.now();
    const tick = (t) => {
      seen.gaps.push(t - last);
      last = t;
      if (!seen.stop) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await field.click();
  await field.pressSequentially('kayıt 1 konser', { delay: 40 });
  for (let i = 0; i < 14; i++) await field.press('Backspace', { delay: 40 });
  await field.pressSequentially('MP3', { delay: 40 });
  return page.evaluate(() => {
    window.__frames.stop = true;
    const gaps = window.__frames.gaps.slice(1).sort((a, b) => a - b);
    return { count: gaps.length, max: gaps[gaps.length - 1], p95: gaps[Math.floor(gaps.length * 0.95)] };
  });
}

export default async function historyFlow({ check, openPage, config, readyTools, shotsDir, assert }) {
  const history = entries(200);
  {
    const { page, messages, pageErrors } = await openPage({ config, dependencies: readyTools, answers: { get_history: history } });
    await page.locator('header').getByRole('button', { name: 'Geçmiş' }).click();
    const tab = page.locator('[data-tab-view="history"]');
    // Only the rows in view exist; each carries the number of shown entries (aria-setsize).
    const rows = tab.locator('[data-history-row]');
    // The list follows the search field a moment later: wait until it shows `n` entries.
    const rowsAre = (n) =>
      page.waitForFunction(
        (n) => Number(document.querySelector('[data-tab-view="history"] [data-history-row]')?.getAttribute('aria-setsize') ?? 0) === n,
        n,
      );
    const list = tab.locator('[data-history-list]');
    // The row under the middle of the list box: its place among the shown entries and its title.
    const rowInView = () =>
      list.evaluate((box) => {
        const r = box.getBoundingClientRect();
        const row = document.elementFromPoint(r.left + r.width / 3, r.top + r.height / 2)?.closest('[data-history-row]');
        return row ? [Number(row.getAttribute('aria-posinset')), row.querySelector('p').textContent] : null;
      });
    const search = tab.getByPlaceholder('İndirme geçmişinde ara...');
    const toasts = page.locator('[data-toast]');
    const commands = async (cmd) => (await messages()).filter((m) => m.cmd === cmd).map((m) => m.args);

    await check('history: entering the tab reloads; 200 rows with icons, chips and sizes', async () => {
      await tab.getByText('Toplam: 200 kayıt').waitFor();
      await rowsAre(200);
      const drawn = await rows.count();
      assert.ok(drawn >= 7 && drawn < 20, `${drawn} rows drawn`);
      assert.equal((await commands('get_history')).length, 2); // start-up and the tab
      const kinds = await rows.locator('[data-kind]').evaluateAll((els) => els.slice(0, 8).map((e) => e.dataset.kind));
      assert.deepEqual(kinds, ['video', 'audio', 'video', 'audio', 'audio', 'video', 'audio', 'audio']);
      assert.equal(await rows.nth(0).locator('[data-size]').innerText(), '1.0 MB');
      assert.equal(await rows.nth(1).locator('[data-size]').count(), 0); // "—"
      assert.equal(await rows.nth(2).locator('[data-size]').count(), 0); // empty
      await rows.nth(4).getByText('m4a', { exact: true }).waitFor();
      assert.equal(await rows.nth(4).getByText('m4a', { exact: true }).evaluate((el) => getComputedStyle(el).textTransform), 'uppercase');
      await rows.nth(3).getByText('Istanbul <b>gece</b> turu').waitFor();
      const box = await list.evaluate((el) => ({ max: getComputedStyle(el).maxHeight, scrolls: el.scrollHeight > el.clientHeight }));
      assert.deepEqual(box, { max: '500px', scrolls: true });
      // Scrolling draws the rows it brings into view, down to the last entry.
      await list.evaluate((el) => el.scrollTo(0, el.scrollHeight / 2));
      await page.waitForFunction(() => document.querySelector('[data-history-row][aria-posinset="100"]') !== null);
      await list.evaluate((el) => el.scrollTo(0, el.scrollHeight));
      await tab.locator('[data-history-row][aria-posinset="200"]').getByText(history[199].title).waitFor();
      assert.ok((await rows.count()) < 20);
      await list.evaluate((el) => el.scrollTo(0, 0));
      await tab.locator('[data-history-row][aria-posinset="1"]').waitFor();
    });
    await page.screenshot({ path: join(shotsDir, 'history-200.png') });

    await check('history: typing a search through 200 entries (frame times measured)', async () => {
      // The same keystrokes into a field with nothing behind it (the Kick tab's search) are the
      // yardstick: a loaded machine slows both alike.
      await page.locator('header').getByRole('button', { name: 'Kick Studio' }).click();
      const baseline = await typingFrames(page, page.locator('[data-tab-view="kick"] input'));
      await page.locator('header').getByRole('button', { name: 'Geçmiş' }).click();
      await tab.getByText('Toplam: 200 kayıt').waitFor();
      const frames = await typingFrames(page, search);
      const show = (f) => `${f.count} frames, longest ${f.max.toFixed(1)} ms, 95th ${f.p95.toFixed(1)} ms`;
      console.log(`       typing, 200 history entries: ${show(frames)}; same typing, no list: ${show(baseline)}`);
      assert.ok(frames.count > 10 && baseline.count > 10);
    });

    await check('history: search by format or title, case folded, untrimmed; the total counts everything', async () => {
      // "MP3" typed above: the mp3 entries, and no other.
      const mp3 = history.filter((h) => h.format === 'mp3');
      await rowsAre(mp3.length);
      await tab.getByText('Toplam: 200 kayıt').waitFor();
      assert.deepEqual(await rows.locator('p[title]').allTextContents(), mp3.slice(0, await rows.count()).map((h) => h.title));
      await search.fill('ISTANBUL');
      await rowsAre(1);
      // Rows the search leaves out are not drawn.
      assert.deepEqual(await rows.locator('p[title]').allTextContents(), [history[3].title]);
      // A list scrolled to its end and then narrowed by a search still shows rows, the last ones.
      await search.fill('');
      await rowsAre(200);
      await list.evaluate((el) => el.scrollTo(0, el.scrollHeight));
      await tab.locator('[data-history-row][aria-posinset="200"]').waitFor();
      await search.fill('mp3');
      await rowsAre(mp3.length);
      await tab.locator(`[data-history-row][aria-posinset="${mp3.length}"]`).getByText(mp3.at(-1).title).waitFor();
      const [place, title] = (await rowInView()) ?? [0, ''];
      assert.ok(place > mp3.length - 7, `row ${place} in view`);
      assert.equal(title, mp3[place - 1].title);
      await search.fill('   ');
      await tab.getByText('Aramanıza uygun kayıt bulunamadı').waitFor();
      await tab.getByText('İndirdiğiniz videolar ve sesler burada listelenir.').waitFor();
    });
    await page.screenshot({ path: join(shotsDir, 'history-no-match.png') });

    await check('history: open and reveal send the stored path; an empty path only warns', async () => {
      await search.fill('');
      await rowsAre(200);
      await list.evaluate((el) => el.scrollTo(0, 0));
      await tab.locator('[data-history-row][aria-posinset="1"]').waitFor();
      await rows.nth(0).getByTitle('Varsayılan Oynatıcıda Aç').click();
      await rows.nth(0).getByTitle('Klasörde Göster').click();
      await rows.nth(5).getByTitle('Varsayılan Oynatıcıda Aç').click();
      await rows.nth(5).getByTitle('Klasörde Göster').click();
      await page.waitForFunction(() => window.__bridge.messages.some((m) => m.cmd === 'show_history_in_folder'));
      assert.equal(await toasts.filter({ hasText: 'Dosya konumu bulunamadı' }).count(), 2);
      assert.deepEqual(await commands('open_history_file'), [{ path: history[0].file_path }]);
      assert.deepEqual(await commands('show_history_in_folder'), [{ path: history[0].file_path }]);
    });

    await check('history: remove drops every row of the id at once; clear empties it and disables itself', async () => {
      await rows.nth(1).getByTitle('Kayıttan Sil').click();
      await toasts.filter({ hasText: 'Kayıt silindi' }).waitFor();
      await tab.getByText('Toplam: 199 kayıt').waitFor();
      assert.deepEqual(await commands('remove_history_item'), [{ id: history[1].id }]);
      await rowsAre(199);
      await tab.getByRole('button', { name: 'Tümünü Temizle' }).click();
      await toasts.filter({ hasText: 'Tüm geçmiş temizlendi' }).waitFor();
      await tab.getByText('Henüz indirme geçmişi boş').waitFor();
      await tab.getByText('Toplam: 0 kayıt').waitFor();
      assert.equal(await tab.getByRole('button', { name: 'Tümünü Temizle' }).isDisabled(), true);
      assert.deepEqual(await commands('clear_history'), [{}]);
      assert.deepEqual(pageErrors, []);
    });
    await page.screenshot({ path: join(shotsDir, 'history-empty.png') });
    await page.close();
  }

  {
    const few = entries(2);
    const { page } = await openPage({
      config,
      dependencies: readyTools,
      answers: { get_history: few },
      failures: {
        open_history_file: 'Bulunamadı: Dosya bulunamadı: /home/user/Downloads/Kayıt 0.mp4',
        show_history_in_folder: 'Sistem Hatası: dosya yöneticisi başlatılamadı',
        remove_history_item: 'Girdi/Çıktı Hatası: yazılamadı',
        clear_history: 'Girdi/Çıktı Hatası: yazılamadı',
      },
    });
    await page.locator('header').getByRole('button', { name: 'Geçmiş' }).click();
    const tab = page.locator('[data-tab-view="history"]');
    const toasts = page.locator('[data-toast]');
    await check('history: failures of the four commands are toasted with their texts; the list stays', async () => {
      const row = tab.locator('[data-history-row]:not([hidden])').first();
      await row.getByTitle('Varsayılan Oynatıcıda Aç').click();
      await toasts.filter({ hasText: 'Dosya açılamadı: Bulunamadı: Dosya bulunamadı: /home/user/Downloads/Kayıt 0.mp4' }).waitFor();
      await row.getByTitle('Klasörde Göster').click();
      await toasts.filter({ hasText: 'Klasör açılamadı: Sistem Hatası: dosya yöneticisi başlatılamadı' }).waitFor();
      await row.getByTitle('Kayıttan Sil').click();
      await toasts.filter({ hasText: 'Silme hatası: Girdi/Çıktı Hatası: yazılamadı' }).waitFor();
      await tab.getByRole('button', { name: 'Tümünü Temizle' }).click();
      await toasts.filter({ hasText: 'Temizleme hatası: Girdi/Çıktı Hatası: yazılamadı' }).waitFor();
      await tab.getByText('Toplam: 2 kayıt').waitFor();
    });
    await page.close();
  }
}
