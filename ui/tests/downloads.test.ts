import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DOWNLOAD_PHASES, isActiveStatus } from '../src/api/downloadStatus';
import type { BridgeMessage } from '../src/api/transport';
import type { DownloadProgress, DownloadRequest, DownloadStatus } from '../src/api/types';
import { chooseFolder, saveDownloadDir } from '../src/downloads/folder';
import { makeBatchItemIds, makeDownloadId } from '../src/downloads/ids';
import { blankToUndefined, looksLikeAddress, mediaKeys, positiveOrUndefined, savedFolder } from '../src/downloads/request';
import { cancelUntilSettled, isCancellation, reportOutcome, runDownload } from '../src/downloads/runDownload';
import { downloadSeed, liveSeed } from '../src/downloads/seed';
import { isWebAddress } from '../src/components/RemoteImage';
import { useAppStore } from '../src/store/useAppStore';
import { sampleConfig, settle, type RecordingTransport, freshStoreAndBridge, store, toasts } from './recording';

let bridge: RecordingTransport;

beforeEach(() => {
  bridge = freshStoreAndBridge();
});

afterEach(() => {
  vi.useRealTimers();
});

const request = (id = 'dl-1765700000000'): DownloadRequest => ({
  id,
  url: 'https://example.invalid/v',
  media_type: 'video',
  format: 'mp4',
  quality: 'best',
});

describe('ids', () => {
  it.each([
    ['dl', 'dl-1765700000000'],
    ['playlist', 'playlist-1765700000000'],
    ['batch', 'batch-1765700000000'],
    ['kick-live', 'kick-live-1765700000000'],
    ['kick-item', 'kick-item-1765700000000'],
  ] as const)('%s ids are %s', (kind, id) => {
    expect(makeDownloadId(kind, 1765700000000)).toBe(id);
  });

  it('batch items added together share one time and differ by index', () => {
    expect(makeBatchItemIds(3, 1765700000000)).toEqual([
      'batch-1765700000000-0',
      'batch-1765700000000-1',
      'batch-1765700000000-2',
    ]);
    expect(makeDownloadId('dl')).toMatch(/^dl-\d{13}$/);
  });
});

describe('request pieces', () => {
  it.each([
    [{ mediaType: 'video', videoQuality: '1080p (FHD)', audioFormat: 'flac', bitrate: '192k' }, ['video', 'mp4', '1080p (FHD)']],
    [{ mediaType: 'audio', videoQuality: '1080p', audioFormat: 'flac', bitrate: '192k' }, ['audio', 'flac', '192k']],
    // Playlist and batch send fixed audio choices.
    [{ mediaType: 'audio', videoQuality: '720p' }, ['audio', 'mp3', '320k']],
    [{ mediaType: 'video', videoQuality: 'best' }, ['video', 'mp4', 'best']],
  ] as const)('%o sends media_type, format, quality %o', (choice, [media_type, format, quality]) => {
    expect(mediaKeys(choice)).toEqual({ media_type, format, quality });
  });

  it('trims or leaves out optional values', () => {
    expect(savedFolder(null)).toBeUndefined();
    expect(savedFolder({ ...sampleConfig(), download_dir: '' })).toBe('');
    expect(blankToUndefined('   ')).toBeUndefined();
    expect(blankToUndefined(' 00:02:45 ')).toBe('00:02:45');
    expect([1, 2.5, 0, -3, null, undefined, NaN].map(positiveOrUndefined)).toEqual([1, 2.5, undefined, undefined, undefined, undefined, undefined]);
    expect(['  https://a', 'HTTPS://a', 'ftp://a', '', 'httpx'].map(looksLikeAddress)).toEqual([true, false, false, false, true]);
    // Keys left out are absent from what the bridge sends.
    expect(JSON.parse(JSON.stringify({ a: blankToUndefined(''), b: 1 }))).toEqual({ b: 1 });
  });

  it('seeds a download at 0 % and a live recording at 100 %', () => {
    expect(downloadSeed('dl-1', 'İndiriliyor: x')).toEqual({
      id: 'dl-1', percent: 0, speed: '', downloaded_bytes: '0B', total_bytes: '0B', eta: '', status: 'downloading', message: 'İndiriliyor: x',
    });
    expect(liveSeed('kick-live-1', '🔴 k Canlı Yayını Kaydediliyor...')).toEqual({
      id: 'kick-live-1', percent: 100, speed: 'Canlı Akış', downloaded_bytes: '0B', total_bytes: 'Canlı', eta: 'Devam ediyor',
      status: 'live_recording', message: '🔴 k Canlı Yayını Kaydediliyor...',
    });
  });
});

describe('download statuses', () => {
  it('sort rows into those of a download still running and those that end it, as the core does', () => {
    const statuses = Object.keys(DOWNLOAD_PHASES) as DownloadStatus[];
    // The core's event hub lets an answer go ahead of exactly these rows (is_running_status).
    expect(statuses.filter((s) => DOWNLOAD_PHASES[s] !== 'ended').sort()).toEqual(['downloading', 'live_recording', 'processing']);
    // The drawer opens for these and offers a stop under them; not while yt-dlp is processing.
    expect(statuses.filter(isActiveStatus).sort()).toEqual(['downloading', 'live_recording']);
    expect(isActiveStatus(undefined)).toBe(false);
  });
});

describe('runDownload', () => {
  it('seeds the drawer, then sends the request, and answers completed', async () => {
    let seenWhenSent: DownloadProgress | null = null;
    bridge.answer = () => {
      seenWhenSent = store().activeProgress;
      return null;
    };
    const outcome = await runDownload(request(), downloadSeed('dl-1765700000000', 'İndirme başlatıldı...'));
    expect(outcome).toEqual({ kind: 'completed' });
    expect(seenWhenSent).toMatchObject({ id: 'dl-1765700000000', status: 'downloading' });
    expect(store().drawerOpen).toBe(true);
    expect(bridge.messages).toEqual([{ kind: 'invoke', cmd: 'start_download', args: { request: request() } }]);
  });

  it.each([
    ['İşlem kullanıcı tarafından iptal edildi', 'cancelled'],
    ['Download Cancelled', 'cancelled'],
    ['iptal', 'cancelled'],
    ['İPTAL edildi', 'failed'],
    ['cancelled', 'failed'],
    ['Geçersiz girdi: URL http:// veya https:// ile başlamalı', 'failed'],
  ])('an error "%s" is %s', async (text, kind) => {
    bridge.answer = () => Promise.reject(new Error(text));
    expect(await runDownload(request(), downloadSeed('dl-1765700000000', 'm'))).toEqual({ kind, text });
    expect(isCancellation(text)).toBe(kind === 'cancelled');
  });

  it('ends the seeded row with the error when the core refuses before any event', async () => {
    bridge.answer = () => Promise.reject(new Error('Bulunamadı: yt-dlp bulunamadı'));
    await runDownload(request(), downloadSeed('dl-1765700000000', 'İndirme başlatıldı...'));
    expect(store().activeProgress).toMatchObject({
      id: 'dl-1765700000000', status: 'error', percent: 0, message: 'Bulunamadı: yt-dlp bulunamadı',
    });
  });

  it('a cancellation before any event ends the row as cancelled, without the cancel button state', async () => {
    bridge.answer = () => Promise.reject(new Error('İşlem kullanıcı tarafından iptal edildi'));
    await runDownload(request('kick-live-1'), liveSeed('kick-live-1', '🔴 kanal'));
    expect(store().activeProgress).toMatchObject({ id: 'kick-live-1', status: 'cancelled', speed: '', eta: '' });
  });

  it('leaves the row alone when events have moved it on or another download is shown', async () => {
    const finalEvent: DownloadProgress = { ...downloadSeed('dl-1765700000000', 'x'), status: 'error', percent: 37, message: 'yt-dlp hata' };
    bridge.answer = () => {
      store().setActiveProgress(finalEvent);
      return Promise.reject(new Error('İndirme hatası'));
    };
    await runDownload(request(), downloadSeed('dl-1765700000000', 'm'));
    expect(store().activeProgress).toBe(finalEvent);

    const other: DownloadProgress = { ...downloadSeed('dl-2', 'other'), percent: 50 };
    bridge.answer = () => {
      store().setActiveProgress(other);
      return Promise.reject(new Error('Kimlik zaten kullanımda'));
    };
    await runDownload(request(), downloadSeed('dl-1765700000000', 'm'));
    expect(store().activeProgress).toBe(other);
  });

  it('reports each ending with the caller texts', () => {
    const texts = { completed: ['success', 'İndirme tamamlandı!'], failedPrefix: 'İndirme hatası: ' } as const;
    reportOutcome({ kind: 'completed' }, texts);
    reportOutcome({ kind: 'cancelled', text: 'iptal edildi' }, texts);
    reportOutcome({ kind: 'failed', text: 'G/Ç hatası' }, texts);
    reportOutcome({ kind: 'cancelled', text: 'iptal edildi' }, { ...texts, failedPrefix: 'Yayın kaydı başlatılamadı: ', cancelAsFailure: true });
    expect(toasts()).toEqual([
      ['success', 'İndirme tamamlandı!'],
      ['info', 'İndirme iptal edildi'],
      ['error', 'İndirme hatası: G/Ç hatası'],
      ['error', 'Yayın kaydı başlatılamadı: iptal edildi'],
    ]);
  });
});

describe('cancelUntilSettled', () => {
  it('repeats the cancel every 250 ms until the download answers, ignoring its errors', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    let finish!: (value: null) => void;
    bridge.answer = (m: BridgeMessage) => {
      if (m.kind === 'invoke' && m.cmd === 'start_download') return new Promise((resolve) => (finish = resolve));
      throw new Error('Bulunamadı: Aktif indirme işlemi bulunamadı');
    };
    const running = runDownload(request('batch-1-0'), downloadSeed('batch-1-0', 'm'));
    const cancelling = cancelUntilSettled('batch-1-0', running);
    const cancels = () => bridge.messages.filter((m) => m.kind === 'invoke' && m.cmd === 'cancel_download').length;
    await settle();
    expect(cancels()).toBe(1);
    await vi.advanceTimersByTimeAsync(249);
    expect(cancels()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(cancels()).toBe(2);
    await vi.advanceTimersByTimeAsync(500);
    expect(cancels()).toBe(4);
    finish(null);
    await cancelling;
    await vi.advanceTimersByTimeAsync(1000);
    expect(cancels()).toBe(4);
  });

  it('sends one cancel when the download answers at once', async () => {
    await cancelUntilSettled('dl-1', Promise.reject(new Error('iptal')).catch(() => undefined));
    expect(bridge.invoked()).toEqual(['cancel_download']);
  });
});

describe('folder choice', () => {
  it('opens the picker at the shown folder, saves a choice into the settings, toasts a failure', async () => {
    useAppStore.setState({ config: sampleConfig() });
    bridge.answer = (m) => (m.kind === 'shell' ? '/tmp/yeni' : null);
    expect(await chooseFolder('/home/user/Downloads')).toBe('/tmp/yeni');
    expect(await chooseFolder('')).toBe('/tmp/yeni');
    expect(bridge.shellOps()).toEqual([
      'dialog.open {"directory":true,"default_path":"/home/user/Downloads"}',
      'dialog.open {"directory":true}',
    ]);
    saveDownloadDir('/tmp/yeni');
    await settle();
    expect(store().config?.download_dir).toBe('/tmp/yeni');
    expect(toasts()).toEqual([['success', 'Ayarlar kaydedildi']]);

    bridge.answer = () => {
      throw new Error('pencere yok');
    };
    expect(await chooseFolder('/x')).toBeNull();
    expect(toasts().at(-1)).toEqual(['error', 'Klasör seçilemedi: pencere yok']);
  });

  it('saves nothing while no settings are loaded', async () => {
    saveDownloadDir('/tmp/yeni');
    await settle();
    expect(bridge.messages).toEqual([]);
  });
});

describe('remote pictures', () => {
  it.each([
    ['https://i.example.invalid/a.jpg', true],
    ['http://127.0.0.1:8080/t.png', true],
    ['HTTPS://I.EXAMPLE.INVALID/A.JPG', true],
    ['data:image/png;base64,AAAA', false],
    ['file:///etc/passwd', false],
    ['javascript:alert(1)', false],
    ['vantrel://localhost/logo.png', false],
    ['//cdn.example.invalid/a.jpg', false],
    ['', false],
    [null, false],
  ])('%s is loaded: %s', (address, loaded) => {
    expect(isWebAddress(address)).toBe(loaded);
  });
});
