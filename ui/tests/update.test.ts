import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deliverEvents } from '../src/api/events';
import type { BridgeMessage } from '../src/api/transport';
import type { AppConfig, UpdateDownloadEvent, UpdateHandle } from '../src/api/types';
import { useAppStore } from '../src/store/useAppStore';
import { formatUpdateSize, updateSizeLine } from '../src/update/updateSizes';
import { progressCounter } from '../src/update/updateService';
import { sampleConfig, settle, type RecordingTransport, freshStoreAndBridge, store } from './recording';

let bridge: RecordingTransport;

const handle: UpdateHandle = { id: 3, version: '3.7.0', current_version: '3.6.0', date: '2026-12-01', notes: 'Yeni' };

beforeEach(() => {
  bridge = freshStoreAndBridge();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
});

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('download progress counters', () => {
  const started = (length: number | null): UpdateDownloadEvent => ({ id: 1, event: 'Started', data: { content_length: length } });
  const chunk = (n: number): UpdateDownloadEvent => ({ id: 1, event: 'Progress', data: { chunk_length: n } });
  const finished: UpdateDownloadEvent = { id: 1, event: 'Finished', data: {} };

  it.each([
    [
      'with a length: half of 52,428,800 bytes is 50 %',
      [started(52_428_800), chunk(10_485_760), chunk(15_728_640), finished],
      [
        { downloaded: 0, total: 52_428_800, percent: 0 },
        { downloaded: 10_485_760, total: 52_428_800, percent: 20 },
        { downloaded: 26_214_400, total: 52_428_800, percent: 50 },
        { downloaded: 52_428_800, total: 52_428_800, percent: 100 },
      ],
    ],
    [
      'without a length: 0 % while the received size grows, then everything at "Finished"',
      [started(null), chunk(1000), chunk(500), finished],
      [
        { downloaded: 0, total: 0, percent: 0 },
        { downloaded: 1000, total: 0, percent: 0 },
        { downloaded: 1500, total: 0, percent: 0 },
        { downloaded: 0, total: 0, percent: 100 },
      ],
    ],
    [
      'more than announced stays at 100 %, a third rounds',
      [started(3), chunk(1), chunk(5)],
      [
        { downloaded: 0, total: 3, percent: 0 },
        { downloaded: 1, total: 3, percent: 33 },
        { downloaded: 6, total: 3, percent: 100 },
      ],
    ],
  ])('%s', (_name, events, reports) => {
    const count = progressCounter();
    expect(events.map(count)).toEqual(reports);
  });
});

describe("the dialog's sizes", () => {
  it.each([
    [0, '0 B'],
    [1, '0.0 MB'],
    [1_048_576, '1.0 MB'],
    [26_214_400, '25.0 MB'],
    [52_428_800, '50.0 MB'],
    [1_572_864, '1.5 MB'],
  ])('%i bytes read "%s"', (bytes, text) => {
    expect(formatUpdateSize(bytes)).toBe(text);
  });

  it.each([
    [null, '0 B / 0 B (%0)'],
    [{ downloaded: 26_214_400, total: 52_428_800, percent: 50 }, '25.0 MB / 50.0 MB (%50)'],
    [{ downloaded: 0, total: 0, percent: 100 }, '0 B / 0 B (%100)'],
  ])('progress %j reads "%s"', (progress, line) => {
    expect(updateSizeLine(progress)).toBe(line);
  });
});

// The shell's answers: updater.check gives `check`; the rest answer null.
function answerWith(check: () => unknown, config: () => unknown = () => sampleConfig()) {
  bridge.answer = (m: BridgeMessage) => {
    if (m.kind === 'shell' && m.op === 'updater.check') return check();
    if (m.kind === 'invoke' && m.cmd === 'get_config') return config();
    return null;
  };
}

const withAuto = (auto: boolean | undefined): AppConfig => {
  const config = sampleConfig();
  if (auto === undefined) delete config.auto_update_on_startup;
  else config.auto_update_on_startup = auto;
  return config;
};

const installs = () => bridge.shellOps().filter((op) => op.startsWith('updater.download_and_install'));

describe('the check decision', () => {
  type Case = [string, boolean, boolean | undefined, 'update' | 'none' | 'down', {
    modal: boolean; banner: boolean; install: boolean; toasts: string[][];
  }];
  const cases: Case[] = [
    ['automatic, setting on, update: installs at once', false, true, 'update', { modal: true, banner: false, install: true, toasts: [] }],
    ['automatic, key absent, update: installs at once', false, undefined, 'update', { modal: true, banner: false, install: true, toasts: [] }],
    ['automatic, setting off, update: announces', false, false, 'update',
      { modal: false, banner: true, install: false, toasts: [['info', 'Yeni sürüm (3.7.0) mevcut! Güncellemek için tıklayın.']] }],
    ['automatic, no update: nothing', false, true, 'none', { modal: false, banner: false, install: false, toasts: [] }],
    ['automatic, server down: nothing', false, false, 'down', { modal: false, banner: false, install: false, toasts: [] }],
    ['manual, setting on, update: offers', true, true, 'update', { modal: true, banner: false, install: false, toasts: [] }],
    ['manual, setting off, update: offers', true, false, 'update', { modal: true, banner: false, install: false, toasts: [] }],
    ['manual, no update', true, false, 'none',
      { modal: false, banner: false, install: false, toasts: [['success', 'Tebrikler, en güncel sürümü kullanıyorsunuz.']] }],
    ['manual, server down', true, true, 'down',
      { modal: false, banner: false, install: false, toasts: [['warn', 'Güncelleme sunucusuna şu anda erişilemiyor.']] }],
  ];

  it.each(cases)('%s', async (_name, manual, auto, server, want) => {
    useAppStore.setState({ config: withAuto(auto) });
    answerWith(() => {
      if (server === 'down') throw new Error('Güncelleme sunucusuna bağlanılamadı');
      return server === 'update' ? handle : null;
    });
    await store().checkUpdate(manual);
    await settle();
    const s = store();
    expect([s.showUpdateModal, s.showUpdateBanner]).toEqual([want.modal, want.banner]);
    expect(installs().length > 0).toBe(want.install);
    expect(s.updateDownloading).toBe(want.install);
    expect(s.toasts.map((t) => [t.type, t.message])).toEqual(want.toasts);
    expect(s.updateResult?.available).toBe(server === 'update');
    if (server === 'down') expect(s.updateResult?.error).toBe('Güncelleme sunucusuna bağlanılamadı');
  });

  it('at start, settings that arrive after the check still decide: off announces', async () => {
    const config = deferred<AppConfig>();
    answerWith(() => handle, () => config.promise);
    const settingsLoad = store().loadConfig();
    const check = store().checkUpdate(false, settingsLoad);
    await settle();
    expect(store().updateResult).toBeNull(); // the decision waits
    config.resolve(withAuto(false));
    await check;
    expect(store().showUpdateBanner).toBe(true);
    expect(installs()).toEqual([]);
  });

  it('at start, settings that arrive after the check with the option on install', async () => {
    const config = deferred<AppConfig>();
    answerWith(() => handle, () => config.promise);
    const check = store().checkUpdate(false, store().loadConfig());
    await settle();
    config.resolve(withAuto(true));
    await check;
    await settle();
    expect(installs()).toEqual(['updater.download_and_install {"id":3}']);
  });

  it('at start, settings that cannot be loaded count as off: announce, never install', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    answerWith(
      () => handle,
      () => {
        throw new Error('G/Ç hatası: okunamadı');
      },
    );
    await store().checkUpdate(false, store().loadConfig());
    await settle();
    expect(store().config).toBeNull();
    expect(store().showUpdateBanner).toBe(true);
    expect(installs()).toEqual([]);
  });

  it('a later check that finds nothing hides the banner and the dialog', async () => {
    useAppStore.setState({ config: withAuto(false) });
    answerWith(() => handle);
    await store().checkUpdate(false);
    answerWith(() => null);
    await store().checkUpdate(true);
    expect([store().showUpdateModal, store().showUpdateBanner, store().updateResult?.available]).toEqual([false, false, false]);
  });
});

describe('installing', () => {
  async function offered(answer: (m: BridgeMessage) => unknown) {
    useAppStore.setState({ config: withAuto(false) });
    answerWith(() => handle);
    await store().checkUpdate(true);
    bridge.answer = answer;
  }

  it('reports progress of its own update, then restarts', async () => {
    const download = deferred<null>();
    await offered((m) => (m.kind === 'shell' && m.op === 'updater.download_and_install' ? download.promise : null));
    const install = store().installUpdate();
    await settle();
    deliverEvents([
      { event: 'update-download-progress', payload: { id: 3, event: 'Started', data: { content_length: 52_428_800 } } },
      { event: 'update-download-progress', payload: { id: 3, event: 'Progress', data: { chunk_length: 26_214_400 } } },
      { event: 'update-download-progress', payload: { id: 9, event: 'Progress', data: { chunk_length: 1 } } },
    ]);
    expect(store().updateProgress).toEqual({ downloaded: 26_214_400, total: 52_428_800, percent: 50 });
    download.resolve(null);
    await install;
    expect(bridge.shellOps().slice(-4)).toEqual([
      'event.listen {"event":"update-download-progress"}',
      'updater.download_and_install {"id":3}',
      'event.unlisten {"event":"update-download-progress"}',
      'process.restart {}',
    ]);
    expect(store().updateDownloading).toBe(true);
    expect(store().toasts).toEqual([]);
  });

  it.each([
    ['a failed download or bad signature', 'updater.download_and_install', 'imza doğrulanamadı'],
    ['a failed restart after a good install', 'process.restart', 'Uygulama yeniden başlatılamıyor: /opt/vantrel: Permission denied'],
  ])('%s unlocks the dialog with the error toast, and a new try starts at 0', async (_name, failing, text) => {
    await offered((m) => {
      if (m.kind === 'shell' && m.op === failing) throw new Error(text);
      return null;
    });
    useAppStore.setState({ updateProgress: { downloaded: 5, total: 10, percent: 50 } });
    await store().installUpdate();
    expect(store().updateDownloading).toBe(false);
    expect(store().showUpdateModal).toBe(true);
    expect(store().toasts.map((t) => [t.type, t.message])).toEqual([
      ['error', `Güncelleme yüklenirken hata oluştu: ${text}`],
    ]);
    expect(store().updateProgress).toBeNull();
    bridge.answer = (m) => (m.kind === 'shell' && m.op === 'updater.download_and_install' ? new Promise(() => {}) : null);
    void store().installUpdate();
    await settle();
    expect(store().updateDownloading).toBe(true);
    expect(store().updateProgress).toBeNull();
  });

  it('does nothing without an update, and one install at a time', async () => {
    await store().installUpdate();
    expect(bridge.messages).toEqual([]);
    await offered((m) => (m.kind === 'shell' && m.op === 'updater.download_and_install' ? new Promise(() => {}) : null));
    void store().installUpdate();
    void store().installUpdate();
    await settle();
    expect(installs()).toHaveLength(1);
  });
});
