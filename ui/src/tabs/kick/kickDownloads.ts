// What the Kick tab sends and reports: the requests and drawer seeds of a live recording and of
// a past broadcast or clip, the discovery's toast, and the set of item addresses under way.
//
//   const { request, seed } = liveRecording(channel, config);      // null url: not recordable
//   const outcome = await runDownload(request, seed); reportLiveOutcome(outcome);
//   await downloadItem(item, busy, config);                         // refused while busy.has(item.url)
import type { AppConfig, DownloadRequest, DownloadProgress, KickChannelInfo, KickClip, KickDiscoveryResponse, KickVod } from '../../api/types';
import { makeDownloadId } from '../../downloads/ids';
import { savedFolder } from '../../downloads/request';
import { reportOutcome, runDownload, type DownloadOutcome } from '../../downloads/runDownload';
import { downloadSeed, liveSeed } from '../../downloads/seed';
import type { ToastType } from '../../store/toastSlice';
import { useAppStore } from '../../store/useAppStore';

export type KickItem = KickVod | KickClip;

interface Planned {
  request: DownloadRequest;
  seed: DownloadProgress;
}

function kickRequest(id: string, url: string, config: AppConfig | null): DownloadRequest {
  return { id, url, media_type: 'video', format: 'mp4', quality: 'best', download_dir: savedFolder(config) };
}

/** The recording of a live channel with a playback address; null when there is nothing to record. */
export function liveRecording(channel: KickChannelInfo | null, config: AppConfig | null, now = Date.now()): Planned | null {
  if (!channel?.is_live || !channel.playback_url) return null;
  const id = makeDownloadId('kick-live', now);
  return {
    request: kickRequest(id, channel.playback_url, config),
    seed: liveSeed(id, `🔴 ${channel.channel_name} Canlı Yayını Kaydediliyor...`),
  };
}

export function itemDownload(item: KickItem, config: AppConfig | null, now = Date.now()): Planned {
  const id = makeDownloadId('kick-item', now);
  return { request: kickRequest(id, item.url, config), seed: downloadSeed(id, `İndiriliyor: ${item.title}`) };
}

/**
 * The recording ends when the stream ends or the user stops it from the drawer, so its toasts
 * speak of the end: finished, stopped (not a failure), or failed.
 */
export function reportLiveOutcome(outcome: DownloadOutcome): void {
  const { addToast } = useAppStore.getState();
  if (outcome.kind === 'completed') addToast('success', 'Canlı yayın kaydı tamamlandı');
  else if (outcome.kind === 'cancelled') addToast('info', 'Canlı yayın kaydı durduruldu');
  else addToast('error', `Yayın kaydı başlatılamadı: ${outcome.text}`);
}

/**
 * The toast of a discovery's answer. An answer with nothing in it (an unknown name, or every
 * request failed) is not a success: it warns that no such channel was found.
 */
export function discoveryToast(result: KickDiscoveryResponse, typed: string): [ToastType, string] {
  if (result.channel) return ['success', `${result.channel.channel_name} kanalı yüklendi`];
  if (result.vods.length === 0 && result.clips.length === 0) return ['warn', `Kanal bulunamadı: ${typed}`];
  return ['success', `${typed} kanalı yüklendi`];
}

/**
 * The addresses of the tab's past-broadcast and clip downloads under way. A second start of an
 * address is refused until its download ends, so one file is never fetched twice into the same
 * folder at once. Views subscribe to redraw.
 */
export class BusyAddresses {
  private readonly urls = new Set<string>();
  private readonly listeners = new Set<() => void>();
  private snapshot: ReadonlySet<string> = new Set();

  /** Adds `url`; false when it is already under way. */
  claim(url: string): boolean {
    if (this.urls.has(url)) return false;
    this.urls.add(url);
    this.changed();
    return true;
  }

  release(url: string): void {
    if (this.urls.delete(url)) this.changed();
  }

  current = (): ReadonlySet<string> => this.snapshot;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private changed(): void {
    this.snapshot = new Set(this.urls);
    for (const listener of this.listeners) listener();
  }
}

/** Downloads one past broadcast or clip unless its address is under way; never throws. */
export async function downloadItem(item: KickItem, busy: BusyAddresses, config: AppConfig | null): Promise<void> {
  if (!busy.claim(item.url)) return;
  try {
    const { request, seed } = itemDownload(item, config);
    const outcome = await runDownload(request, seed);
    reportOutcome(outcome, { completed: ['success', `Tamamlandı: ${item.title}`], failedPrefix: 'İndirme hatası: ' });
  } finally {
    busy.release(item.url);
  }
}
