import { describe, expect, it } from 'vitest';
import type { AppConfig } from '../src/api/types';
import {
  autoUpdateTicked,
  fragmentsFromSlider,
  toolCards,
  workingCopyReducer,
  type WorkingCopyAction,
} from '../src/tabs/settings/workingCopy';
import { sampleConfig } from './recording';

function run(start: AppConfig | null, actions: WorkingCopyAction[]): AppConfig | null {
  return actions.reduce(workingCopyReducer, start);
}

describe("the settings tab's working copy", () => {
  const saved = sampleConfig('dark');

  it.each<[string, AppConfig | null, WorkingCopyAction[], AppConfig | null]>([
    ['no settings yet: nothing to edit', null, [{ kind: 'edit', patch: { proxy: 'x' } }], null],
    ['settings arriving seed it', null, [{ kind: 'seed', config: saved }], saved],
    [
      'edits stay in the copy',
      saved,
      [{ kind: 'edit', patch: { speed_limit: '5M' } }, { kind: 'edit', patch: { ignore_errors: false } }],
      { ...saved, speed_limit: '5M', ignore_errors: false },
    ],
    [
      'a replacement of the settings (the theme switch) drops the edits',
      saved,
      [{ kind: 'edit', patch: { speed_limit: '5M' } }, { kind: 'seed', config: { ...saved, theme: 'light' } }],
      { ...saved, theme: 'light' },
    ],
    [
      'switching the cookie mode keeps the browser and the path',
      { ...saved, cookies_browser: 'firefox', cookies_path: '/c.txt' },
      [{ kind: 'edit', patch: { cookies_mode: 'browser' } }, { kind: 'edit', patch: { cookies_mode: 'file' } }],
      { ...saved, cookies_mode: 'file', cookies_browser: 'firefox', cookies_path: '/c.txt' },
    ],
    [
      '"file" without a picked file keeps an empty path',
      saved,
      [{ kind: 'edit', patch: { cookies_mode: 'file' } }],
      { ...saved, cookies_mode: 'file', cookies_path: '' },
    ],
  ])('%s', (_name, start, actions, want) => {
    const copy = run(start, actions);
    expect(copy).toEqual(want);
    // The copy is never the store's own object, so edits cannot leak into it.
    if (copy) expect(copy).not.toBe(saved);
  });

  it('keeps every key, also those without a control, in their order', () => {
    const unusual: AppConfig = { ...saved, video_quality: '1080p', sponsorblock_cats: 'intro', theme: 'light' };
    const copy = run(unusual, [{ kind: 'seed', config: unusual }, { kind: 'edit', patch: { proxy: 'socks5://127.0.0.1:1080' } }]);
    expect(Object.keys(copy!)).toEqual(Object.keys(unusual));
    expect(copy).toEqual({ ...unusual, proxy: 'socks5://127.0.0.1:1080' });
  });

  it.each([
    [true, true],
    [false, false],
    [undefined, true],
  ])('auto_update_on_startup %s shows the box ticked: %s', (value, ticked) => {
    const config = { ...saved, auto_update_on_startup: value };
    if (value === undefined) delete config.auto_update_on_startup;
    expect(autoUpdateTicked(config)).toBe(ticked);
  });

  it.each([
    ['1', 1],
    ['16', 16],
    ['7', 7],
    ['0', 1],
    ['17', 16],
    ['', 1],
  ])('the slider value "%s" is stored as %i', (value, stored) => {
    expect(fragmentsFromSlider(value)).toBe(stored);
  });
});

describe('tool cards', () => {
  const view = (deps: Parameters<typeof toolCards>[0]) =>
    toolCards(deps).map((c) => [c.title, c.installed ? 'Hazır' : c.missingBadge, c.versionLine, c.button]);

  it('before the first tool check: missing, optional deno, "Yüklü değil"', () => {
    expect(view(null)).toEqual([
      ['yt-dlp', 'Eksik', 'Yüklü değil', 'Otomatik Kur'],
      ['ffmpeg', 'Eksik', 'Yüklü değil', 'Otomatik Kur'],
      ['deno (PO Token)', 'Opsiyonel', 'Yüklü değil', 'Kur'],
    ]);
  });

  it('installed tools, one with an empty version text', () => {
    expect(
      view({
        ytdlp_installed: true, ytdlp_version: '2026.01.01', ffmpeg_installed: true, ffmpeg_version: '',
        deno_installed: true, deno_version: 'deno 2.1', bin_dir: '/b',
      }),
    ).toEqual([
      ['yt-dlp', 'Hazır', '2026.01.01', 'Güncelle'],
      ['ffmpeg', 'Hazır', 'Yüklü değil', 'Yeniden Kur'],
      ['deno (PO Token)', 'Hazır', 'deno 2.1', 'Güncelle'],
    ]);
  });
});
