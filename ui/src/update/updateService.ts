// The page's side of the shell's updater: the check, and the download with progress followed by
// the restart into the new program.
import { backendApi } from '../api/backend';
import { errorText } from '../api/transport';
import type { UpdateDownloadEvent, UpdateHandle } from '../api/types';

export interface UpdateCheckResult {
  available: boolean;
  update: UpdateHandle | null;
  version: string;
  currentVersion: string;
  notes?: string;
  date?: string;
  error?: string;
}

export interface UpdateProgress {
  downloaded: number;
  total: number;
  percent: number;
}

/**
 * Turns the download's reports into progress: "Started" sets the total (0 when the server gave
 * no length), each "Progress" adds its chunk, "Finished" reports everything received.
 */
export function progressCounter(): (event: UpdateDownloadEvent) => UpdateProgress {
  let received = 0;
  let total = 0;
  return (event) => {
    switch (event.event) {
      case 'Started':
        total = event.data.content_length ?? 0;
        return { downloaded: 0, total, percent: 0 };
      case 'Progress':
        received += event.data.chunk_length;
        return {
          downloaded: received,
          total,
          percent: total > 0 ? Math.min(100, Math.round((received / total) * 100)) : 0,
        };
      case 'Finished':
        return { downloaded: total, total, percent: 100 };
    }
  };
}

export const updateService = {
  /** Never fails: a failed check is a result with `error`. */
  async checkForUpdate(): Promise<UpdateCheckResult> {
    try {
      const update = await backendApi.checkForUpdate();
      if (!update) return { available: false, update: null, version: '', currentVersion: '' };
      return {
        available: true,
        update,
        version: update.version,
        currentVersion: update.current_version,
        notes: update.notes,
        date: update.date,
      };
    } catch (err) {
      console.warn('OTA Güncelleme kontrolü başarısız (sunucu kapalı veya çevrimdışı):', err);
      return { available: false, update: null, version: '', currentVersion: '', error: errorText(err) };
    }
  },

  /**
   * Downloads, verifies and installs the update, then restarts into the new program. Fails when
   * any step fails, the restart included, so the caller can report it and offer a new try.
   */
  async installUpdate(update: UpdateHandle, onProgress: (progress: UpdateProgress) => void): Promise<void> {
    const count = progressCounter();
    // Listening before the download starts, so its "Started" cannot be missed.
    const unlisten = await backendApi.onUpdateDownloadProgress((event) => {
      if (event?.id === update.id) onProgress(count(event));
    });
    try {
      await backendApi.downloadAndInstallUpdate(update.id);
    } finally {
      unlisten();
    }
    await backendApi.restartApp();
  },
};
