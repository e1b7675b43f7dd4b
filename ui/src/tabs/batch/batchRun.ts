// The batch list's actions: add pasted lines, clear, and the run that downloads the queue one
// item after another, with its stop. The queue and the run's state are in the store (batchSlice).
//
//   addBatchLines(text)  -> true when lines were queued (the tab then empties its text)
//   void startBatchRun() -> resolves when the run has ended
//   void stopBatchRun()  -> the run ends when its current download has answered
import type { DownloadRequest, MediaType } from '../../api/types';
import { makeBatchItemIds } from '../../downloads/ids';
import { looksLikeAddress, mediaKeys, savedFolder } from '../../downloads/request';
import { cancelUntilSettled, runDownload } from '../../downloads/runDownload';
import { downloadSeed } from '../../downloads/seed';
import type { BatchQueueItem, BatchRunMarks } from '../../store/batchSlice';
import { useAppStore } from '../../store/useAppStore';

const store = () => useAppStore.getState();

/** The lines of a pasted text that are queued: trimmed, beginning with "http". */
export function validBatchLines(text: string): string[] {
  return text
    .split('\n')
    .map((line) => line.trim())
    .filter(looksLikeAddress);
}

export function addBatchLines(text: string, now: number = Date.now()): boolean {
  const urls = validBatchLines(text);
  if (urls.length === 0) {
    store().addToast('warn', 'Lütfen en az bir geçerli URL satırı girin');
    return false;
  }
  const ids = makeBatchItemIds(urls.length, now);
  store().appendBatchItems(urls.map((url, i): BatchQueueItem => ({ id: ids[i], url, status: 'pending' })));
  store().addToast('success', `${urls.length} bağlantı kuyruğa eklendi`);
  return true;
}

export function clearBatch(): void {
  if (store().batchRunState !== 'idle') {
    store().addToast('warn', 'İşlem devam ederken kuyruk temizlenemez');
    return;
  }
  store().clearBatchQueue();
}

export interface BatchChoice {
  mediaType: MediaType;
  videoQuality: string;
}

export function batchRequest(item: BatchQueueItem, choice: BatchChoice, folder: string | undefined): DownloadRequest {
  return { id: item.id, url: item.url, ...mediaKeys(choice), download_dir: folder };
}

export function batchProgressMessage(position: number, count: number, url: string): string {
  return `Toplu İndirme [${position}/${count}]: ${url}`;
}

type RunEnd = 'finished' | 'stopped' | 'cancelled';

export async function startBatchRun(): Promise<void> {
  const s = store();
  // A stopped run still waiting for its download keeps the queue until it has ended.
  if (s.batchRunState !== 'idle') return;
  if (s.batchQueue.length === 0) {
    s.addToast('warn', 'Kuyrukta indirilecek bağlantı yok');
    return;
  }
  const run: BatchRunMarks = { stop: false, current: null };
  s.setBatchRun(run, 'running');
  // The run works on the queue and choices of this moment: items added later wait for a later
  // run, and a change of format during the run does not reach it.
  const folder = savedFolder(s.config);
  const choice: BatchChoice = { mediaType: s.batchMediaType, videoQuality: s.batchVideoQuality };
  const snapshot = s.batchQueue;

  let end: RunEnd = 'finished';
  let failed = 0;
  for (const [index, item] of snapshot.entries()) {
    if (run.stop) break;
    if (item.status === 'completed') continue;
    store().setBatchItemStatus(item.id, 'downloading');
    const seed = downloadSeed(item.id, batchProgressMessage(index + 1, snapshot.length, item.url));
    const settled = runDownload(batchRequest(item, choice, folder), seed);
    run.current = { id: item.id, settled };
    const outcome = await settled;
    run.current = null;
    if (outcome.kind === 'completed') {
      store().setBatchItemStatus(item.id, 'completed');
    } else if (run.stop || outcome.kind === 'cancelled') {
      store().setBatchItemStatus(item.id, 'pending');
      end = 'cancelled';
      break;
    } else {
      store().setBatchItemStatus(item.id, 'error');
      failed++;
    }
  }
  if (run.stop) end = 'stopped';

  if (store().batchRun === run) store().setBatchRun(null, 'idle');
  if (end !== 'finished') return;
  if (failed > 0) store().addToast('warn', `Toplu indirme kuyruğu tamamlandı, ${failed} bağlantı indirilemedi`);
  else store().addToast('success', 'Toplu indirme kuyruğu tamamlandı!');
}

export async function stopBatchRun(): Promise<void> {
  const s = store();
  const run = s.batchRun;
  if (!run || s.batchRunState !== 'running') return;
  run.stop = true;
  s.setBatchRun(run, 'stopping');
  s.addToast('info', 'Toplu indirme durduruldu');
  // The current item's start may not have registered its process yet, so one cancel can find
  // nothing: ask again until that download has answered.
  if (run.current) await cancelUntilSettled(run.current.id, run.current.settled);
}
