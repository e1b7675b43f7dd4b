// The one way a tab runs a download:
//
//   const outcome = await runDownload(request, downloadSeed(request.id, message));
//   reportOutcome(outcome, { completed: ['success', 'İndirme tamamlandı!'], failedPrefix: 'İndirme hatası: ' });
//
// runDownload seeds the drawer, awaits "start_download" (which answers only when the download
// has ended) and tells the three endings apart; it never throws. The batch queue awaits it once
// per item, and may cancel meanwhile with cancelUntilSettled.
import { backendApi } from '../api/backend';
import { isActiveStatus } from '../api/downloadStatus';
import { errorText } from '../api/transport';
import type { DownloadProgress, DownloadRequest } from '../api/types';
import type { ToastType } from '../store/toastSlice';
import { useAppStore } from '../store/useAppStore';

export type DownloadOutcome =
  | { kind: 'completed' }
  | { kind: 'cancelled'; text: string }
  | { kind: 'failed'; text: string };

/** The core's cancellation text contains "iptal"; any text with "Cancelled" or "iptal" counts. */
export function isCancellation(text: string): boolean {
  return text.includes('Cancelled') || text.includes('iptal');
}

export async function runDownload(request: DownloadRequest, seed: DownloadProgress): Promise<DownloadOutcome> {
  useAppStore.getState().setActiveProgress(seed);
  try {
    await backendApi.startDownload(request);
    return { kind: 'completed' };
  } catch (err) {
    const text = errorText(err);
    const outcome: DownloadOutcome = isCancellation(text) ? { kind: 'cancelled', text } : { kind: 'failed', text };
    endRowIfActive(request.id, outcome);
    return outcome;
  }
}

// A download the core refuses before yt-dlp starts (bad address, id already running, missing
// tool) sends no event at all, so the seeded row would stay "downloading" at 0 % with a live
// cancel button for ever. End it with the error, unless an event has already moved it on.
function endRowIfActive(id: string, outcome: Exclude<DownloadOutcome, { kind: 'completed' }>): void {
  const { activeProgress, setActiveProgress } = useAppStore.getState();
  if (activeProgress?.id !== id || !isActiveStatus(activeProgress.status)) return;
  setActiveProgress({
    ...activeProgress,
    status: outcome.kind === 'cancelled' ? 'cancelled' : 'error',
    speed: '',
    eta: '',
    message: outcome.text,
  });
}

export interface OutcomeToasts {
  completed: readonly [ToastType, string];
  /** Put before the error text of a failure. */
  failedPrefix: string;
  /** Shows a cancellation as a failure instead of the info toast "İndirme iptal edildi". */
  cancelAsFailure?: boolean;
}

export function reportOutcome(outcome: DownloadOutcome, toasts: OutcomeToasts): void {
  const { addToast } = useAppStore.getState();
  if (outcome.kind === 'completed') addToast(toasts.completed[0], toasts.completed[1]);
  else if (outcome.kind === 'cancelled' && !toasts.cancelAsFailure) addToast('info', 'İndirme iptal edildi');
  else addToast('error', `${toasts.failedPrefix}${outcome.text}`);
}

export const CANCEL_REPEAT_MS = 250;

/**
 * Asks the core to cancel `id` until `settled` (the download's own runDownload promise) has
 * answered: a download whose "start_download" has not yet registered its process is not found
 * by the first cancel, and would otherwise run on. Errors of the cancel are ignored.
 */
export async function cancelUntilSettled(id: string, settled: Promise<unknown>, everyMs = CANCEL_REPEAT_MS): Promise<void> {
  let done = false;
  void settled.finally(() => {
    done = true;
  });
  while (!done) {
    await backendApi.cancelDownload(id).catch(() => undefined);
    if (done) break;
    await Promise.race([settled.catch(() => undefined), new Promise((r) => setTimeout(r, everyMs))]);
  }
}
