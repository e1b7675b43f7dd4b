import { listen } from './events';
import { errorText, post } from './transport';
import type {
  AppConfig,
  DependencyStatus,
  DepProgressPayload,
  DownloadProgress,
  DownloadRequest,
  HistoryItem,
  KickDiscoveryResponse,
  LogMessage,
  MediaMetadata,
  UpdateDownloadEvent,
  UpdateHandle,
} from './types';

// Every rejection is turned into its text here, so callers can insert it into
// a message as it stands.
async function call<T>(message: Parameters<typeof post>[0]): Promise<T> {
  try {
    return (await post(message)) as T;
  } catch (err) {
    throw errorText(err);
  }
}

function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return call<T>({ kind: 'invoke', cmd, args });
}

function shell<T>(op: string, args: Record<string, unknown> = {}): Promise<T> {
  return call<T>({ kind: 'shell', op, args });
}

export const COOKIE_FILE_FILTER = { name: 'Cookies File', extensions: ['txt'] };

export const backendApi = {
  getConfig: () => invoke<AppConfig>('get_config'),
  updateConfig: (config: AppConfig) => invoke<null>('update_config', { newConfig: config }),
  checkDependencies: () => invoke<DependencyStatus>('check_dependencies'),
  installYtdlp: () => invoke<string>('install_ytdlp'),
  installFfmpeg: () => invoke<string>('install_ffmpeg'),
  installDeno: () => invoke<string>('install_deno'),
  fetchMetadata: (url: string) => invoke<MediaMetadata>('fetch_metadata', { url }),
  startDownload: (request: DownloadRequest) => invoke<null>('start_download', { request }),
  cancelDownload: (id: string) => invoke<null>('cancel_download', { id }),
  discoverKick: (input: string) => invoke<KickDiscoveryResponse>('discover_kick', { input }),
  getHistory: () => invoke<HistoryItem[]>('get_history'),
  removeHistoryItem: (id: string) => invoke<null>('remove_history_item', { id }),
  clearHistory: () => invoke<null>('clear_history'),
  openHistoryFile: (path: string) => invoke<null>('open_history_file', { path }),
  showHistoryInFolder: (path: string) => invoke<null>('show_history_in_folder', { path }),
  getDiagnosticReport: () => invoke<string>('get_diagnostic_report'),
  openLogFolder: () => invoke<null>('open_log_folder'),
  resetConfigToDefaults: () => invoke<AppConfig>('reset_config_to_defaults'),

  async minimizeWindow(): Promise<void> {
    await shell('window.minimize');
  },
  async toggleMaximizeWindow(): Promise<void> {
    const maximized = await shell<boolean>('window.is_maximized');
    await shell(maximized ? 'window.unmaximize' : 'window.maximize');
  },
  async closeWindow(): Promise<void> {
    await shell('window.close');
  },
  async selectFolder(defaultPath?: string): Promise<string | null> {
    const args: Record<string, unknown> = { directory: true };
    if (defaultPath) args.default_path = defaultPath;
    return (await shell<string | null>('dialog.open', args)) ?? null;
  },
  /** The found update, or null when the running version is the newest. */
  async checkForUpdate(): Promise<UpdateHandle | null> {
    return (await shell<UpdateHandle | null>('updater.check')) ?? null;
  },
  async downloadAndInstallUpdate(id: number): Promise<void> {
    await shell('updater.download_and_install', { id });
  },
  async restartApp(): Promise<void> {
    await shell('process.restart');
  },
  /** The desktop clipboard's text as the shell reads it (any text form), or null when none. */
  async readClipboardText(): Promise<string | null> {
    return (await shell<string | null>('clipboard.read_text')) ?? null;
  },
  async selectCookieFile(): Promise<string | null> {
    const args = { directory: false, filters: [COOKIE_FILE_FILTER] };
    return (await shell<string | null>('dialog.open', args)) ?? null;
  },

  onDownloadProgress: (handler: (p: DownloadProgress) => void) =>
    listen<DownloadProgress>('download-progress', handler),
  onDownloadLog: (handler: (m: LogMessage) => void) => listen<LogMessage>('download-log', handler),
  onDownloadComplete: (handler: (item: HistoryItem) => void) =>
    listen<HistoryItem>('download-complete', handler),
  onDepInstallProgress: (handler: (p: DepProgressPayload) => void) =>
    listen<DepProgressPayload>('dep-install-progress', handler),
  onUpdateDownloadProgress: (handler: (e: UpdateDownloadEvent) => void) =>
    listen<UpdateDownloadEvent>('update-download-progress', handler),
};

declare global {
  interface Window {
    /** Set by the shell before the page runs: the update folder on the update server. */
    __vantrel_updater?: { server?: string };
  }
}

/** The update folder the updater reads from, as the shell tells it; empty when unknown. */
export function updateServerAddress(): string {
  const server = globalThis.window?.__vantrel_updater?.server;
  return typeof server === 'string' ? server : '';
}

export type BackendApi = typeof backendApi;
