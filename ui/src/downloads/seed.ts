// The progress a tab puts into the task drawer just before it starts a download, so the drawer
// opens at once instead of waiting for yt-dlp's first line.
//
//   downloadSeed(id, message) -> "downloading" at 0 %, sizes "0B"
//   liveSeed(id, message)     -> "live_recording" at 100 %, "Canlı Akış" / "Canlı" / "Devam ediyor"
import type { DownloadProgress } from '../api/types';

export function downloadSeed(id: string, message: string): DownloadProgress {
  return { id, percent: 0, speed: '', downloaded_bytes: '0B', total_bytes: '0B', eta: '', status: 'downloading', message };
}

export function liveSeed(id: string, message: string): DownloadProgress {
  return {
    id,
    percent: 100,
    speed: 'Canlı Akış',
    downloaded_bytes: '0B',
    total_bytes: 'Canlı',
    eta: 'Devam ediyor',
    status: 'live_recording',
    message,
  };
}
