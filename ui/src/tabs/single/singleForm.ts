// What the single download tab holds, how the settings seed it, and the request it sends.
import type { AppConfig, DownloadRequest, MediaMetadata, MediaType } from '../../api/types';
import type { ChoiceOption } from '../../components/ChoiceList';
import { blankToUndefined, mediaKeys } from '../../downloads/request';

export const VIDEO_QUALITIES: readonly ChoiceOption[] = [
  { value: 'best', label: 'En Yüksek Kalite (Otomatik)' },
  { value: '4320p', label: '4320p (8K Ultra HD)' },
  { value: '2160p', label: '2160p (4K Ultra HD)' },
  { value: '1440p', label: '1440p (2K QHD)' },
  { value: '1080p', label: '1080p (Full HD)' },
  { value: '720p', label: '720p (HD)' },
  { value: '480p', label: '480p (SD)' },
  { value: '360p', label: '360p (Düşük)' },
];

export const AUDIO_FORMATS: readonly ChoiceOption[] = [
  { value: 'mp3', label: 'MP3' },
  { value: 'm4a', label: 'M4A (AAC)' },
  { value: 'flac', label: 'FLAC (Kayıpsız)' },
  { value: 'wav', label: 'WAV' },
  { value: 'opus', label: 'OPUS' },
];

export const BITRATES: readonly ChoiceOption[] = [
  { value: '320k', label: '320 kbps (En Yüksek)' },
  { value: '256k', label: '256 kbps (Yüksek)' },
  { value: '192k', label: '192 kbps (Standart)' },
  { value: '128k', label: '128 kbps (Hafif)' },
];

export interface SingleForm {
  url: string;
  mediaType: MediaType;
  /** A value of VIDEO_QUALITIES or a quality label of the details. */
  videoQuality: string;
  audioFormat: string;
  /** A value of BITRATES, or whatever the settings' audio_quality held. */
  bitrate: string;
  folder: string;
  clipStart: string;
  clipEnd: string;
  embedSubtitles: boolean;
  /** Shown and edited only: the download uses the saved subtitle_lang. */
  subtitleLang: string;
  embedThumbnail: boolean;
  /** The fragments field as typed; sent as a number. */
  fragments: string;
  sponsorblock: boolean;
}

export const INITIAL_FORM: SingleForm = {
  url: '',
  mediaType: 'video',
  videoQuality: 'best',
  audioFormat: 'mp3',
  bitrate: '320k',
  folder: '',
  clipStart: '',
  clipEnd: '',
  embedSubtitles: false,
  subtitleLang: 'tr,en',
  embedThumbnail: true,
  fragments: '4',
  sponsorblock: false,
};

/** The eight values the saved settings give the tab; any unsaved change to them is dropped. */
export function seededFromConfig(config: AppConfig): Partial<SingleForm> {
  return {
    audioFormat: config.audio_format || 'mp3',
    bitrate: config.audio_quality || '320k',
    folder: config.download_dir,
    embedSubtitles: config.embed_subtitles,
    subtitleLang: config.subtitle_lang || 'tr,en',
    embedThumbnail: config.embed_thumbnail,
    fragments: String(config.concurrent_fragments || 4),
    sponsorblock: config.sponsorblock_remove,
  };
}

/** A cleared field sends 0 (no parallel fragments); other numbers go as typed, for the core to judge. */
export function fragmentsNumber(text: string): number {
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

export function buildSingleRequest(form: SingleForm, id: string): DownloadRequest {
  return {
    id,
    url: form.url.trim(),
    ...mediaKeys(form),
    download_dir: form.folder,
    clip_start: blankToUndefined(form.clipStart),
    clip_end: blankToUndefined(form.clipEnd),
    embed_subtitles: form.embedSubtitles,
    embed_thumbnail: form.embedThumbnail,
    concurrent_fragments: fragmentsNumber(form.fragments),
    sponsorblock: form.sponsorblock,
  };
}

/** The drawer's first line: the title of the details held, even when the address changed since. */
export function progressMessage(details: MediaMetadata | null): string {
  return details?.title ? `İndiriliyor: ${details.title}` : 'İndirme başlatıldı...';
}
