import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DownloadProgress, DownloadStatus, HistoryItem } from '../src/api/types';
import { toastKind } from '../src/components/ToastStack';
import { isDarkTheme } from '../src/store/theme';
import { TOAST_LIFETIME_MS, useAppStore } from '../src/store/useAppStore';
import { sampleConfig, type RecordingTransport, freshStoreAndBridge, store } from './recording';

let bridge: RecordingTransport;

beforeEach(() => {
  bridge = freshStoreAndBridge();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('toasts', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  });

  it('keeps the newest four, oldest first', () => {
    for (const n of [1, 2, 3, 4, 5]) store().addToast('info', `t${n}`);
    expect(store().toasts.map((t) => t.message)).toEqual(['t2', 't3', 't4', 't5']);
    expect(new Set(store().toasts.map((t) => t.id)).size).toBe(4);
    expect(store().toasts[0].id).toMatch(/^\d+-[0-9a-z]{0,5}$/);
  });

  it('removes each toast 4500 ms after it was made', () => {
    store().addToast('success', 'first');
    vi.advanceTimersByTime(2000);
    store().addToast('warn', 'second');
    vi.advanceTimersByTime(TOAST_LIFETIME_MS - 2000 - 1);
    expect(store().toasts.map((t) => t.message)).toEqual(['first', 'second']);
    vi.advanceTimersByTime(1);
    expect(store().toasts.map((t) => t.message)).toEqual(['second']);
    vi.advanceTimersByTime(2000);
    expect(store().toasts).toEqual([]);
  });

  it('a toast closed by hand does not return, and its timer touches nothing else', () => {
    store().addToast('error', 'closed');
    const closed = store().toasts[0].id;
    store().removeToast(closed);
    vi.advanceTimersByTime(1000);
    store().addToast('info', 'later');
    vi.advanceTimersByTime(TOAST_LIFETIME_MS - 1000);
    expect(store().toasts.map((t) => t.message)).toEqual(['later']);
  });

  it.each([
    ['success', 'success'],
    ['warn', 'warn'],
    ['error', 'error'],
    ['info', 'info'],
    ['notice', 'info'],
    ['constructor', 'info'],
    ['toString', 'info'],
  ])('a toast of type %s is drawn as %s', (type, drawn) => {
    expect(toastKind(type)).toBe(drawn);
  });

  it('removing an unknown id changes nothing', () => {
    store().addToast('info', 'kept');
    const before = store().toasts;
    store().removeToast('no-such-id');
    expect(store().toasts).toBe(before);
  });
});

describe('console', () => {
  it('holds at most 201 lines, newest last', () => {
    for (let i = 0; i < 250; i++) store().addLogMessage({ id: 'dl-1', level: 'info', text: `line ${i}` });
    const lines = store().logMessages;
    expect(lines).toHaveLength(201);
    expect(lines[0].text).toBe('line 49');
    expect(lines[200].text).toBe('line 249');
    // Each line is numbered once, in arrival order, and numbers go on after clearing.
    expect(lines.map((l) => l.seq)).toEqual(Array.from({ length: 201 }, (_, i) => 50 + i));
    store().clearLogs();
    expect(store().logMessages).toEqual([]);
    store().addLogMessage({ id: 'dl-1', level: 'info', text: 'again' });
    expect(store().logMessages[0].seq).toBe(251);
  });
});

describe('setActiveProgress', () => {
  const progress = (status: DownloadStatus): DownloadProgress => ({
    id: 'dl-1',
    percent: 10,
    speed: '',
    downloaded_bytes: '',
    total_bytes: '',
    eta: '',
    status,
    message: null,
  });

  it.each<[DownloadStatus, boolean, boolean]>([
    ['downloading', false, true],
    ['live_recording', false, true],
    ['processing', false, false],
    ['completed', false, false],
    ['error', false, false],
    ['cancelled', false, false],
    ['completed', true, true],
    ['cancelled', true, true],
  ])('status %s with the drawer open=%s leaves it open=%s', (status, openBefore, openAfter) => {
    store().setDrawerOpen(openBefore);
    store().setActiveProgress(progress(status));
    expect(store().activeProgress?.status).toBe(status);
    expect(store().drawerOpen).toBe(openAfter);
  });

  it('null neither opens nor closes the drawer', () => {
    store().setActiveProgress(null);
    expect(store().drawerOpen).toBe(false);
    store().setDrawerOpen(true);
    store().setActiveProgress(null);
    expect(store().drawerOpen).toBe(true);
  });
});

describe('settings and theme', () => {
  let rootClasses: Set<string>;

  beforeEach(() => {
    rootClasses = new Set(['dark']);
    vi.stubGlobal('document', {
      documentElement: {
        classList: {
          toggle: (name: string, force: boolean) => (force ? rootClasses.add(name) : rootClasses.delete(name)),
        },
      },
    });
  });

  it.each([
    ['light', false, false],
    ['dark', true, true],
    ['sepia', true, false],
  ])('a loaded theme %s keeps the class dark=%s and counts as dark=%s', async (theme, darkClass, dark) => {
    bridge.answer = () => sampleConfig(theme);
    await store().loadConfig();
    expect(store().config?.theme).toBe(theme);
    expect(rootClasses.has('dark')).toBe(darkClass);
    expect(isDarkTheme(store().config)).toBe(dark);
  });

  it('counts as dark before any settings arrive', () => {
    expect(isDarkTheme(store().config)).toBe(true);
  });

  it('a save keeps the object sent, applies its theme and says so', async () => {
    const sent = sampleConfig('light');
    bridge.answer = () => null;
    await store().updateConfig(sent);
    expect(bridge.messages).toEqual([{ kind: 'invoke', cmd: 'update_config', args: { newConfig: sent } }]);
    expect(store().config).toBe(sent);
    expect(rootClasses.has('dark')).toBe(false);
    expect(store().toasts.map((t) => [t.type, t.message])).toEqual([['success', 'Ayarlar kaydedildi']]);
  });

  it('a failed save keeps the old settings and shows the core text', async () => {
    const old = sampleConfig('dark');
    useAppStore.setState({ config: old });
    bridge.answer = () => {
      throw new Error('G/Ç hatası: disk dolu');
    };
    await store().updateConfig(sampleConfig('light'));
    expect(store().config).toBe(old);
    expect(rootClasses.has('dark')).toBe(true);
    expect(store().toasts.map((t) => [t.type, t.message])).toEqual([
      ['error', 'Ayarlar kaydedilemedi: G/Ç hatası: disk dolu'],
    ]);
  });

  it('a reset takes the returned defaults', async () => {
    bridge.answer = () => sampleConfig('light');
    await store().resetConfigToDefaults();
    expect(store().config?.theme).toBe('light');
    expect(rootClasses.has('dark')).toBe(false);
    expect(store().toasts.map((t) => t.message)).toEqual(['Tüm ayarlar varsayılana sıfırlandı']);
  });
});

describe('loads at start fail quietly', () => {
  it.each([
    ['loadConfig', 'Config yüklenemedi:'],
    ['refreshDependencies', 'Bağımlılıklar denetlenemedi:'],
    ['loadHistory', 'Geçmiş yüklenemedi:'],
  ] as const)('%s writes "%s" to the console only', async (action, prefix) => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    bridge.answer = () => {
      throw new Error('Bulunamadı: yok');
    };
    const before = store();
    await store()[action]();
    expect(consoleError).toHaveBeenCalledWith(prefix, 'Bulunamadı: yok');
    expect(store().toasts).toEqual([]);
    expect(store().config).toBe(before.config);
    expect(store().dependencies).toBe(before.dependencies);
    expect(store().history).toBe(before.history);
  });
});

describe('history actions', () => {
  const item = (id: string): HistoryItem => ({
    id,
    date: '14.12.2026 09:00',
    title: id,
    url: 'https://example.invalid/v',
    format: 'mp4',
    size: '1 MB',
    file_path: '',
    status: 'completed',
  });

  it('removes every entry with the id, clears, and reports failures with the text', async () => {
    useAppStore.setState({ history: [item('a'), item('b'), item('a')] });
    await store().removeHistoryItem('a');
    expect(store().history.map((h) => h.id)).toEqual(['b']);
    await store().clearHistory();
    expect(store().history).toEqual([]);

    useAppStore.setState({ history: [item('c')] });
    bridge.answer = () => Promise.reject('JSON hatası: bozuk');
    await store().removeHistoryItem('c');
    await store().clearHistory();
    expect(store().history.map((h) => h.id)).toEqual(['c']);
    expect(store().toasts.map((t) => [t.type, t.message])).toEqual([
      ['info', 'Kayıt silindi'],
      ['info', 'Tüm geçmiş temizlendi'],
      ['error', 'Silme hatası: JSON hatası: bozuk'],
      ['error', 'Temizleme hatası: JSON hatası: bozuk'],
    ]);
    expect(bridge.messages.slice(0, 2)).toEqual([
      { kind: 'invoke', cmd: 'remove_history_item', args: { id: 'a' } },
      { kind: 'invoke', cmd: 'clear_history', args: {} },
    ]);
  });
});
