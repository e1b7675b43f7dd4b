// Records exchanged with the core, read as plain JSON objects with the core's keys.
//
// A name the core sends from its own fixed list (a progress status, a console level) has a
// closed union here. A text the core keeps as it was given, from a settings or history file that
// may have been edited by hand, is one of the page's names or `Unrecognised`: the page never
// takes such a text for one of its own names, and sends it back as it came.

declare const unrecognised: unique symbol;

/**
 * A text in a place where the page knows a fixed list of names, that is none of them. At run
 * time it is the text itself; its type is opaque so that it can only be kept and sent back, and a
 * reader must say what it does with it (a `switch` ends in `default: value satisfies Unrecognised`).
 */
export interface Unrecognised {
  readonly [unrecognised]: true;
}

/** The page writes these two; the root's class and the title bar's switch read them. */
export type Theme = 'dark' | 'light';

/** Where yt-dlp takes cookies from; the core gives any other mode no cookie option. */
export type CookiesMode = 'none' | 'browser' | 'file';

export interface AppConfig {
  theme: Theme | Unrecognised;
  download_dir: string;
  video_format: string;
  video_quality: string;
  audio_format: string;
  audio_quality: string;
  cookies_mode: CookiesMode | Unrecognised;
  cookies_browser: string;
  cookies_path: string;
  embed_subtitles: boolean;
  subtitle_lang: string;
  embed_thumbnail: boolean;
  add_metadata: boolean;
  concurrent_fragments: number;
  speed_limit: string;
  proxy: string;
  ignore_errors: boolean;
  sponsorblock_remove: boolean;
  sponsorblock_cats: string;
  auto_update_on_startup?: boolean;
}

export interface DependencyStatus {
  ytdlp_installed: boolean;
  ytdlp_version: string | null;
  ffmpeg_installed: boolean;
  ffmpeg_version: string | null;
  deno_installed: boolean;
  deno_version: string | null;
  bin_dir: string;
}

export interface DepProgressPayload {
  name: string;
  percent: number;
  message: string;
}

export type MediaType = 'video' | 'audio';

export interface DownloadRequest {
  id: string;
  url: string;
  media_type: MediaType;
  format: string;
  quality: string;
  download_dir?: string | null;
  clip_start?: string | null;
  clip_end?: string | null;
  embed_subtitles?: boolean | null;
  embed_thumbnail?: boolean | null;
  concurrent_fragments?: number | null;
  sponsorblock?: boolean | null;
  playlist_start?: number | null;
  playlist_end?: number | null;
}

/** A progress row's status; what each says about its download is in downloadStatus.ts. */
export type DownloadStatus =
  | 'downloading'
  | 'processing'
  | 'live_recording'
  | 'completed'
  | 'error'
  | 'cancelled';

export interface DownloadProgress {
  id: string;
  percent: number;
  speed: string;
  downloaded_bytes: string;
  total_bytes: string;
  eta: string;
  status: DownloadStatus;
  message?: string | null;
}

/** A console line's colour class. */
export type LogLevel = 'info' | 'accent' | 'warn' | 'error' | 'success';

export interface LogMessage {
  id: string;
  level: LogLevel;
  text: string;
}

/** The core records only finished downloads in the history. */
export type HistoryStatus = Extract<DownloadStatus, 'completed'>;

export interface HistoryItem {
  id: string;
  date: string;
  title: string;
  url: string;
  format: string;
  size: string;
  file_path: string;
  status: HistoryStatus | Unrecognised;
}

export interface MediaMetadata {
  url: string;
  title: string;
  uploader: string;
  duration: string;
  duration_seconds: number | null;
  thumbnail: string;
  resolutions: string[];
  is_playlist: boolean;
  playlist_count: number | null;
}

export interface KickChannelInfo {
  channel_name: string;
  is_live: boolean;
  stream_title: string | null;
  viewer_count: number | null;
  category: string | null;
  playback_url: string | null;
  avatar_url: string | null;
}

export interface KickVod {
  id: string;
  title: string;
  duration: string;
  views: number;
  date: string;
  url: string;
  thumbnail: string | null;
}

export interface KickClip extends KickVod {
  creator: string | null;
}

export interface KickDiscoveryResponse {
  channel: KickChannelInfo | null;
  vods: KickVod[];
  clips: KickClip[];
}

/** An update the shell's updater found; the page names it to the updater by `id` only. */
export interface UpdateHandle {
  id: number;
  version: string;
  current_version: string;
  date: string;
  notes: string;
}

/** One report of an update's download ("update-download-progress"), for the update `id`. */
export type UpdateDownloadEvent =
  | { id: number; event: 'Started'; data: { content_length: number | null } }
  | { id: number; event: 'Progress'; data: { chunk_length: number } }
  | { id: number; event: 'Finished'; data: Record<string, never> };
