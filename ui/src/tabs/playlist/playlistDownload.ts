// The playlist tab's download: one request for the whole list (yt-dlp expands it itself), or
// for a range of its entries.
//
//   const request = playlistRequest(fields);        // a fresh "playlist-<ms>" id
//   await downloadPlaylist(fields);                 // seeds, awaits the end, toasts the outcome
import type { DownloadRequest, MediaType } from '../../api/types';
import { makeDownloadId } from '../../downloads/ids';
import { mediaKeys, positiveOrUndefined } from '../../downloads/request';
import { reportOutcome, runDownload } from '../../downloads/runDownload';
import { downloadSeed } from '../../downloads/seed';
import { useAppStore } from '../../store/useAppStore';

export interface PlaylistFields {
  address: string;
  /** An index field holds a number or nothing (cleared). */
  start: number | null;
  end: number | null;
  mediaType: MediaType;
  videoQuality: string;
  folder: string;
}

export function playlistRequest(fields: PlaylistFields, now: number = Date.now()): DownloadRequest {
  return {
    id: makeDownloadId('playlist', now),
    url: fields.address.trim(),
    ...mediaKeys(fields),
    download_dir: fields.folder === '' ? undefined : fields.folder,
    // An index of 0 or below is left out; anything else goes as typed and the core judges it.
    playlist_start: positiveOrUndefined(fields.start),
    playlist_end: positiveOrUndefined(fields.end),
  };
}

export const PLAYLIST_SEED_MESSAGE = 'Oynatma listesi indiriliyor...';

/** Resolves when the playlist download has ended and its toast is shown; never throws. */
export async function downloadPlaylist(fields: PlaylistFields): Promise<void> {
  if (fields.address.trim() === '') {
    useAppStore.getState().addToast('warn', 'Lütfen geçerli bir oynatma listesi (playlist) linki girin');
    return;
  }
  const request = playlistRequest(fields);
  const outcome = await runDownload(request, downloadSeed(request.id, PLAYLIST_SEED_MESSAGE));
  // "start_download" answers when the whole list has ended, so success means finished; a
  // cancellation from the drawer is told as one, not as a failure to start.
  reportOutcome(outcome, {
    completed: ['success', 'Oynatma listesi indirme işlemi tamamlandı'],
    failedPrefix: 'Oynatma listesi başlatılamadı: ',
  });
}

/** Saves the skip-errors mark as the settings' ignore_errors, the way the folder choice is saved. */
export function saveIgnoreErrors(ignore: boolean): void {
  const { config, updateConfig } = useAppStore.getState();
  if (config) void updateConfig({ ...config, ignore_errors: ignore });
}
