import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BridgeMessage } from '../src/api/transport';
import type { DownloadProgress, DownloadRequest } from '../src/api/types';
import { selectBatchCompleted, type BatchItemStatus, type BatchQueueItem } from '../src/store/batchSlice';
import { addBatchLines, batchRequest, clearBatch, startBatchRun, stopBatchRun, validBatchLines } from '../src/tabs/batch/batchRun';
import { useAppStore } from '../src/store/useAppStore';
import { sampleConfig, settle, type RecordingTransport, freshStoreAndBridge, store, toasts } from './recording';

const statuses = () => store().batchQueue.map((i) => i.status);
let bridge: RecordingTransport;

// start_download answers only when the download has ended: each call waits here until the test
// ends it; cancel_download answers as `cancelAnswer` says.
interface HeldStart {
  request: DownloadRequest;
  seed: DownloadProgress | null;
  succeed(): void;
  fail(text: string): void;
}
let starts: HeldStart[];
let cancelAnswer: (id: string) => unknown;

beforeEach(() => {
  bridge = freshStoreAndBridge();
  useAppStore.setState({ config: sampleConfig() });
  starts = [];
  cancelAnswer = () => null;
  bridge.answer = (m: BridgeMessage) => {
    if (m.kind !== 'invoke') return null;
    if (m.cmd === 'cancel_download') return cancelAnswer(m.args.id as string);
    if (m.cmd !== 'start_download') return null;
    return new Promise((resolve, reject) => {
      starts.push({
        request: m.args.request as DownloadRequest,
        seed: store().activeProgress,
        succeed: () => resolve(null),
        fail: (text) => reject(new Error(text)),
      });
    });
  };
});

afterEach(() => {
  vi.useRealTimers();
});

const queue = (...states: BatchItemStatus[]): BatchQueueItem[] =>
  states.map((status, i) => ({ id: `batch-1765700000000-${i}`, url: `https://v.example.invalid/${i}`, status }));
const startedIds = () => starts.map((s) => s.request.id);
const cancels = () => bridge.messages.flatMap((m) => (m.kind === 'invoke' && m.cmd === 'cancel_download' ? [m.args.id] : []));
const CANCELLED = 'İşlem kullanıcı tarafından iptal edildi';

describe('adding lines', () => {
  it('keeps trimmed lines that begin with "http", one item each with ids of one time and an index', () => {
    const text = '  https://v.example.invalid/a  \nftp://v.example.invalid/b\nHTTPS://V.EXAMPLE.INVALID/C\n\n';
    expect(validBatchLines(text)).toEqual(['https://v.example.invalid/a']);
    expect(addBatchLines(`${text}http://127.0.0.1:8080/d\nhttp://127.0.0.1:8080/d`, 1765700000000)).toBe(true);
    // Equal addresses make separate items; a later add appends.
    expect(addBatchLines('https://v.example.invalid/e', 1765700000500)).toBe(true);
    expect(store().batchQueue).toEqual([
      { id: 'batch-1765700000000-0', url: 'https://v.example.invalid/a', status: 'pending' },
      { id: 'batch-1765700000000-1', url: 'http://127.0.0.1:8080/d', status: 'pending' },
      { id: 'batch-1765700000000-2', url: 'http://127.0.0.1:8080/d', status: 'pending' },
      { id: 'batch-1765700000500-0', url: 'https://v.example.invalid/e', status: 'pending' },
    ]);
    expect(toasts()).toEqual([['success', '3 bağlantı kuyruğa eklendi'], ['success', '1 bağlantı kuyruğa eklendi']]);
  });

  it('warns and queues nothing without a valid line', () => {
    expect(addBatchLines('www.example.invalid\n  \nHTTP://x')).toBe(false);
    expect(store().batchQueue).toEqual([]);
    expect(toasts()).toEqual([['warn', 'Lütfen en az bir geçerli URL satırı girin']]);
  });
});

describe('the completed count', () => {
  it('follows status changes, a queue set from outside, adding and clearing', () => {
    const count = () => selectBatchCompleted(store());
    const recount = () => statuses().filter((s) => s === 'completed').length;
    useAppStore.setState({ batchQueue: queue('completed', 'pending', 'error', 'completed') });
    expect(count()).toBe(2);
    const steps: [number, BatchItemStatus][] = [
      [1, 'downloading'], [1, 'completed'], [0, 'completed'], [0, 'pending'], [3, 'error'], [2, 'completed'], [9, 'completed'],
    ];
    for (const [i, status] of steps) {
      store().setBatchItemStatus(`batch-1765700000000-${i}`, status);
      expect([i, status, count()]).toEqual([i, status, recount()]);
    }
    addBatchLines('https://v.example.invalid/x');
    store().setBatchItemStatus(store().batchQueue[4].id, 'completed');
    expect(count()).toBe(3);
    store().clearBatchQueue();
    expect(count()).toBe(0);
  });
});

describe('the batch request', () => {
  const [item] = queue('pending');
  it.each([
    [{ mediaType: 'video', videoQuality: 'best' }, '/dl', { media_type: 'video', format: 'mp4', quality: 'best', download_dir: '/dl' }],
    [{ mediaType: 'video', videoQuality: '1080p' }, '/dl', { media_type: 'video', format: 'mp4', quality: '1080p', download_dir: '/dl' }],
    [{ mediaType: 'audio', videoQuality: '720p' }, '/dl', { media_type: 'audio', format: 'mp3', quality: '320k', download_dir: '/dl' }],
    // No settings loaded: no folder key at all.
    [{ mediaType: 'video', videoQuality: 'best' }, undefined, { media_type: 'video', format: 'mp4', quality: 'best' }],
  ] as const)('%o with folder %s', (choice, folder, keys) => {
    expect(JSON.parse(JSON.stringify(batchRequest(item, choice, folder)))).toEqual({ id: item.id, url: item.url, ...keys });
  });
});

describe('the batch run', () => {
  it('skips completed items, retries failed ones under their own id, counts against the whole queue', async () => {
    useAppStore.setState({ batchQueue: queue('completed', 'error', 'pending'), batchMediaType: 'audio' });
    const run = startBatchRun();
    await settle();
    expect(startedIds()).toEqual(['batch-1765700000000-1']);
    expect(statuses()).toEqual(['completed', 'downloading', 'pending']);
    expect(store().batchRunState).toBe('running');
    starts[0].succeed();
    await settle();
    starts[1].succeed();
    await run;
    expect(starts.map((s) => s.seed?.message)).toEqual([
      'Toplu İndirme [2/3]: https://v.example.invalid/1',
      'Toplu İndirme [3/3]: https://v.example.invalid/2',
    ]);
    expect(starts[0].seed).toMatchObject({ id: 'batch-1765700000000-1', percent: 0, status: 'downloading', downloaded_bytes: '0B' });
    expect(starts[1].request).toEqual({
      id: 'batch-1765700000000-2', url: 'https://v.example.invalid/2', media_type: 'audio', format: 'mp3', quality: '320k',
      download_dir: '/home/user/Downloads',
    });
    expect(statuses()).toEqual(['completed', 'completed', 'completed']);
    expect(store().batchRunState).toBe('idle');
    expect(toasts()).toEqual([['success', 'Toplu indirme kuyruğu tamamlandı!']]);
  });

  it('marks a failing item "error", goes on, and ends with a warning naming how many failed', async () => {
    useAppStore.setState({ batchQueue: queue('pending', 'pending', 'pending') });
    const run = startBatchRun();
    await settle();
    starts[0].fail('İndirme hatası: HTTP Error 404: Not Found');
    await settle();
    starts[1].succeed();
    await settle();
    starts[2].fail('Bulunamadı: yt-dlp bulunamadı');
    await run;
    expect(statuses()).toEqual(['error', 'completed', 'error']);
    expect(toasts()).toEqual([['warn', 'Toplu indirme kuyruğu tamamlandı, 2 bağlantı indirilemedi']]);
    // The next run retries the failed ones only.
    const again = startBatchRun();
    await settle();
    starts[3].succeed();
    await settle();
    starts[4].succeed();
    await again;
    expect(startedIds().slice(3)).toEqual(['batch-1765700000000-0', 'batch-1765700000000-2']);
    expect(toasts().at(-1)).toEqual(['success', 'Toplu indirme kuyruğu tamamlandı!']);
  });

  it('a cancellation from the drawer puts the item back and ends the run without a toast', async () => {
    useAppStore.setState({ batchQueue: queue('pending', 'pending') });
    const run = startBatchRun();
    await settle();
    starts[0].fail(CANCELLED);
    await run;
    expect(statuses()).toEqual(['pending', 'pending']);
    expect(startedIds()).toHaveLength(1);
    expect(store().batchRunState).toBe('idle');
    expect(toasts()).toEqual([]);
  });

  it('works on the queue of its start: items added meanwhile stay pending', async () => {
    useAppStore.setState({ batchQueue: queue('pending') });
    const run = startBatchRun();
    await settle();
    addBatchLines('https://v.example.invalid/later', 1765700009999);
    useAppStore.setState({ batchMediaType: 'audio' });
    starts[0].succeed();
    await run;
    expect(startedIds()).toEqual(['batch-1765700000000-0']);
    expect(starts[0].request.media_type).toBe('video');
    expect(statuses()).toEqual(['completed', 'pending']);
  });

  it('refuses an empty queue, a second start while running, and clearing while running', async () => {
    await startBatchRun();
    expect(toasts()).toEqual([['warn', 'Kuyrukta indirilecek bağlantı yok']]);
    useAppStore.setState({ batchQueue: queue('pending') });
    const run = startBatchRun();
    await startBatchRun();
    clearBatch();
    await settle();
    expect(startedIds()).toHaveLength(1);
    expect(store().batchQueue).toHaveLength(1);
    expect(toasts().at(-1)).toEqual(['warn', 'İşlem devam ederken kuyruk temizlenemez']);
    starts[0].succeed();
    await run;
    clearBatch();
    expect(store().batchQueue).toEqual([]);
  });

  it('sends no folder when no settings are loaded', async () => {
    useAppStore.setState({ config: null, batchQueue: queue('pending') });
    const run = startBatchRun();
    await settle();
    starts[0].succeed();
    await run;
    // What the bridge sends: keys holding undefined are left out.
    expect(JSON.parse(JSON.stringify(starts[0].request))).not.toHaveProperty('download_dir');
  });
});

describe('stopping the batch run', () => {
  it('stop during the second of three: it goes back to pending, the third is untouched, one info toast', async () => {
    useAppStore.setState({ batchQueue: queue('pending', 'pending', 'pending') });
    const run = startBatchRun();
    await settle();
    starts[0].succeed();
    await settle();
    const stopping = stopBatchRun();
    expect(store().batchRunState).toBe('stopping');
    await settle();
    expect(cancels()).toEqual(['batch-1765700000000-1']);
    starts[1].fail(CANCELLED);
    await Promise.all([run, stopping]);
    expect(statuses()).toEqual(['completed', 'pending', 'pending']);
    expect(startedIds()).toHaveLength(2);
    expect(store().batchRunState).toBe('idle');
    expect(toasts()).toEqual([['info', 'Toplu indirme durduruldu']]);
  });

  it('repeats the cancel every 250 ms until the item whose process was not yet registered answers', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    cancelAnswer = () => Promise.reject(new Error('Bulunamadı: Aktif indirme işlemi bulunamadı'));
    useAppStore.setState({ batchQueue: queue('pending', 'pending') });
    const run = startBatchRun();
    await settle();
    const stopping = stopBatchRun();
    await vi.advanceTimersByTimeAsync(760);
    expect(cancels()).toEqual(Array(4).fill('batch-1765700000000-0'));
    // The core registers the process at last; the cancel reaches it and the download answers.
    starts[0].fail(CANCELLED);
    await Promise.all([run, stopping]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(cancels()).toHaveLength(4);
    expect(statuses()).toEqual(['pending', 'pending']);
    expect(toasts()).toEqual([['info', 'Toplu indirme durduruldu']]);
  });

  it('when the stopped item still finishes, it counts as completed and no further item starts', async () => {
    useAppStore.setState({ batchQueue: queue('pending', 'pending') });
    const run = startBatchRun();
    await settle();
    const stopping = stopBatchRun();
    starts[0].succeed();
    await Promise.all([run, stopping]);
    expect(statuses()).toEqual(['completed', 'pending']);
    expect(startedIds()).toHaveLength(1);
    expect(toasts()).toEqual([['info', 'Toplu indirme durduruldu']]);
  });

  it('a failure after stop puts the item back to pending, not "error"', async () => {
    useAppStore.setState({ batchQueue: queue('pending') });
    const run = startBatchRun();
    await settle();
    void stopBatchRun();
    starts[0].fail('İndirme hatası: yt-dlp 1 koduyla çıktı');
    await run;
    expect(statuses()).toEqual(['pending']);
  });

  it('stop then start at once: the new run waits for the old one, then starts with marks of its own', async () => {
    useAppStore.setState({ batchQueue: queue('pending', 'pending') });
    const first = startBatchRun();
    await settle();
    void stopBatchRun();
    // Start is refused while the stopped run still waits for its item: the item is not sent twice.
    await startBatchRun();
    await settle();
    expect(startedIds()).toEqual(['batch-1765700000000-0']);
    expect(store().batchRunState).toBe('stopping');

    starts[0].fail(CANCELLED);
    await first;
    expect(store().batchRunState).toBe('idle');
    const second = startBatchRun();
    await settle();
    expect(startedIds()).toEqual(['batch-1765700000000-0', 'batch-1765700000000-0']);
    // The old run's stop mark is not the new one's: the new run goes through the whole queue.
    starts[1].succeed();
    await settle();
    starts[2].succeed();
    await second;
    expect(statuses()).toEqual(['completed', 'completed']);
    expect(toasts()).toEqual([['info', 'Toplu indirme durduruldu'], ['success', 'Toplu indirme kuyruğu tamamlandı!']]);
  });

  it('stop does nothing while no run goes on', async () => {
    await stopBatchRun();
    expect(bridge.messages).toEqual([]);
    expect(toasts()).toEqual([]);
  });
});
