import { create } from 'zustand';
import { backendApi } from '../api/backend';
import { errorText } from '../api/transport';
import type {
  AppConfig,
  DependencyStatus,
  DownloadProgress,
  HistoryItem,
  LogMessage,
} from '../api/types';
import { applyThemeClass } from './theme';

export type TabId = 'single' | 'playlist' | 'batch' | 'kick' | 'history' | 'settings';
export type ToastType = 'success' | 'warn' | 'error' | 'info';

export interface Toast {
  id: string;
  type: ToastType | string;
  message: string;
}

export const TOAST_LIFETIME_MS = 4500;
const TOASTS_KEPT = 3; // plus the new one: four on screen at most
const LOG_LINES_KEPT = 200; // plus the new one: 201 lines at most

/** A console line, numbered in arrival order so the console can key its rows. */
export interface LogLine extends LogMessage {
  seq: number;
}

export interface AppState {
  activeTab: TabId;
  config: AppConfig | null;
  dependencies: DependencyStatus | null;
  drawerOpen: boolean;
  activeProgress: DownloadProgress | null;
  logMessages: LogLine[];
  logSeq: number;
  toasts: Toast[];
  history: HistoryItem[];
  updateResult: unknown | null;
  showUpdateModal: boolean;
  showUpdateBanner: boolean;
  updateDownloading: boolean;
  updateProgress: unknown | null;

  setActiveTab(tab: TabId): void;
  setDrawerOpen(open: boolean): void;
  setActiveProgress(progress: DownloadProgress | null): void;
  addLogMessage(message: LogMessage): void;
  clearLogs(): void;
  addToast(type: ToastType | string, message: string): void;
  removeToast(id: string): void;
  setShowUpdateModal(show: boolean): void;
  setShowUpdateBanner(show: boolean): void;
  loadConfig(): Promise<void>;
  updateConfig(config: AppConfig): Promise<void>;
  resetConfigToDefaults(): Promise<void>;
  refreshDependencies(): Promise<void>;
  loadHistory(): Promise<void>;
  removeHistoryItem(id: string): Promise<void>;
  clearHistory(): Promise<void>;
}

function toastId(): string {
  return `${Date.now()}-${Math.random().toString(36).substring(2, 7)}`;
}

function opensDrawer(progress: DownloadProgress | null): boolean {
  return progress !== null && (progress.status === 'downloading' || progress.status === 'live_recording');
}

export const useAppStore = create<AppState>()((set, get) => ({
  activeTab: 'single',
  config: null,
  dependencies: null,
  drawerOpen: false,
  activeProgress: null,
  logMessages: [],
  logSeq: 0,
  toasts: [],
  history: [],
  updateResult: null,
  showUpdateModal: false,
  showUpdateBanner: false,
  updateDownloading: false,
  updateProgress: null,

  setActiveTab: (tab) => set({ activeTab: tab }),
  setDrawerOpen: (open) => set({ drawerOpen: open }),
  // Never closes the drawer: only the user does that.
  setActiveProgress: (progress) =>
    set((s) => ({ activeProgress: progress, drawerOpen: s.drawerOpen || opensDrawer(progress) })),
  addLogMessage: (message) =>
    set((s) => {
      // slice + push: several times cheaper than a spread, and a burst calls this per line.
      const logMessages = s.logMessages.slice(-LOG_LINES_KEPT);
      logMessages.push({ ...message, seq: s.logSeq + 1 });
      return { logMessages, logSeq: s.logSeq + 1 };
    }),
  clearLogs: () => set({ logMessages: [] }),

  addToast: (type, message) => {
    const id = toastId();
    set((s) => ({ toasts: [...s.toasts.slice(-TOASTS_KEPT), { id, type, message }] }));
    setTimeout(() => get().removeToast(id), TOAST_LIFETIME_MS);
  },
  removeToast: (id) =>
    set((s) => (s.toasts.some((t) => t.id === id) ? { toasts: s.toasts.filter((t) => t.id !== id) } : s)),

  setShowUpdateModal: (show) => set({ showUpdateModal: show }),
  setShowUpdateBanner: (show) => set({ showUpdateBanner: show }),

  loadConfig: async () => {
    try {
      const config = await backendApi.getConfig();
      set({ config });
      applyThemeClass(config.theme);
    } catch (err) {
      console.error('Config yüklenemedi:', err);
    }
  },
  updateConfig: async (config) => {
    try {
      await backendApi.updateConfig(config);
      set({ config });
      applyThemeClass(config.theme);
      get().addToast('success', 'Ayarlar kaydedildi');
    } catch (err) {
      get().addToast('error', `Ayarlar kaydedilemedi: ${errorText(err)}`);
    }
  },
  resetConfigToDefaults: async () => {
    try {
      const config = await backendApi.resetConfigToDefaults();
      set({ config });
      applyThemeClass(config.theme);
      get().addToast('info', 'Tüm ayarlar varsayılana sıfırlandı');
    } catch (err) {
      get().addToast('error', `Ayarlar sıfırlanamadı: ${errorText(err)}`);
    }
  },
  refreshDependencies: async () => {
    try {
      set({ dependencies: await backendApi.checkDependencies() });
    } catch (err) {
      console.error('Bağımlılıklar denetlenemedi:', err);
    }
  },
  loadHistory: async () => {
    try {
      set({ history: await backendApi.getHistory() });
    } catch (err) {
      console.error('Geçmiş yüklenemedi:', err);
    }
  },
  removeHistoryItem: async (id) => {
    try {
      await backendApi.removeHistoryItem(id);
      set((s) => ({ history: s.history.filter((item) => item.id !== id) }));
      get().addToast('info', 'Kayıt silindi');
    } catch (err) {
      get().addToast('error', `Silme hatası: ${errorText(err)}`);
    }
  },
  clearHistory: async () => {
    try {
      await backendApi.clearHistory();
      set({ history: [] });
      get().addToast('info', 'Tüm geçmiş temizlendi');
    } catch (err) {
      get().addToast('error', `Temizleme hatası: ${errorText(err)}`);
    }
  },
}));
