// What the Kick tab sends and reports: the requests and drawer seeds of a live recording and of
// a past broadcast or clip, and the discovery's toast. A recording or download keeps its address
// in the store's `kickUnderWay` until it ends, and a second start of that address is refused
// meanwhile, from this view of the tab or a later one.
//
//   await recordLive(channel, config);   // warns when there is nothing to record
//   await downloadItem(item, config);    // refused while its address is under way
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

// Runs `download` unless `url` is under way, keeping it under way in the store until it ends.
async function whileUnderWay(url: string, download: () => Promise<void>): Promise<void> {
  if (!useAppStore.getState().claimKickAddress(url)) return;
  try {
    await download();
  } finally {
    useAppStore.getState().releaseKickAddress(url);
  }
}

/** Records the channel's live stream unless its playback address is under way; never throws. */
export async function recordLive(channel: KickChannelInfo | null, config: AppConfig | null): Promise<void> {
  const planned = liveRecording(channel, config);
  if (!planned) {
    useAppStore.getState().addToast('warn', 'Kanal şu anda canlı yayında değil');
    return;
  }
  await whileUnderWay(planned.request.url, async () => reportLiveOutcome(await runDownload(planned.request, planned.seed)));
}

/** Downloads one past broadcast or clip unless its address is under way; never throws. */
export async function downloadItem(item: KickItem, config: AppConfig | null): Promise<void> {
  await whileUnderWay(item.url, async () => {
    const { request, seed } = itemDownload(item, config);
    const outcome = await runDownload(request, seed);
    reportOutcome(outcome, { completed: ['success', `Tamamlandı: ${item.title}`], failedPrefix: 'İndirme hatası: ' });
  });
}
