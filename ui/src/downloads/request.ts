// Building blocks of a `DownloadRequest`, shared by the tabs that start downloads.
//
//   mediaKeys({ mediaType, videoQuality, audioFormat?, bitrate? })
//       -> { media_type, format, quality }: video sends "mp4" and the video quality, audio its
//          format and bitrate ("mp3" and "320k" unless given)
//   savedFolder(config)   -> the settings' download_dir, or undefined while none are loaded
//   blankToUndefined(s)   -> the trimmed text, or undefined when it is blank (clip range)
//   positiveOrUndefined(n) -> n when it is a number above 0, else undefined (playlist range)
//
// A key whose value is undefined is left out of the JSON the bridge sends.
import type { AppConfig, DownloadRequest, MediaType } from '../api/types';

export interface MediaChoice {
  mediaType: MediaType;
  videoQuality: string;
  audioFormat?: string;
  bitrate?: string;
}

export function mediaKeys(choice: MediaChoice): Pick<DownloadRequest, 'media_type' | 'format' | 'quality'> {
  if (choice.mediaType === 'video') return { media_type: 'video', format: 'mp4', quality: choice.videoQuality };
  return { media_type: 'audio', format: choice.audioFormat ?? 'mp3', quality: choice.bitrate ?? '320k' };
}

export function savedFolder(config: AppConfig | null): string | undefined {
  return config ? config.download_dir : undefined;
}

export function blankToUndefined(text: string): string | undefined {
  const trimmed = text.trim();
  return trimmed === '' ? undefined : trimmed;
}

export function positiveOrUndefined(value: number | null | undefined): number | undefined {
  return typeof value === 'number' && value > 0 ? value : undefined;
}

/** The test every address list applies: trimmed, it begins with "http" (case-sensitive). */
export function looksLikeAddress(text: string): boolean {
  return text.trim().startsWith('http');
}
