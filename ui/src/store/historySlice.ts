// The download history as last loaded from the core.
import type { StateCreator } from 'zustand';
import { backendApi } from '../api/backend';
import { errorText } from '../api/transport';
import type { HistoryItem } from '../api/types';
import type { AppState } from './useAppStore';

export interface HistorySlice {
  history: HistoryItem[];
  loadHistory(): Promise<void>;
  removeHistoryItem(id: string): Promise<void>;
  clearHistory(): Promise<void>;
}

export const createHistorySlice: StateCreator<AppState, [], [], HistorySlice> = (set, get) => ({
  history: [],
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
});
