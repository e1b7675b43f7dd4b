// What a progress row's status says about its download, for every reader on the page.
import type { DownloadStatus } from './types';

/**
 * "active" and "finishing" are the rows of a download still running, "ended" the row that ends
 * it (no row for that download follows). The core's event hub sorts the statuses the same way
 * (`is_running_status` in src/models/download.hpp): a new status goes into both.
 */
export type DownloadPhase = 'active' | 'finishing' | 'ended';

export const DOWNLOAD_PHASES = {
  downloading: 'active',
  live_recording: 'active',
  // yt-dlp merges or converts what it has downloaded: the drawer neither opens for this row nor
  // offers a stop under it.
  processing: 'finishing',
  completed: 'ended',
  error: 'ended',
  cancelled: 'ended',
} as const satisfies Record<DownloadStatus, DownloadPhase>;

/** Downloading or recording: the drawer opens for such a row and offers to stop the download. */
export function isActiveStatus(status: DownloadStatus | undefined): boolean {
  return status !== undefined && DOWNLOAD_PHASES[status] === 'active';
}
