// The download history as last loaded from the core.
import type { StateCreator } from 'zustand';
import { backendApi } from '../api/backend';
import { errorText } from '../api/transport';
import type { HistoryItem } from '../api/types';
import type { ToastSlice } from './toastSlice';

export interface HistorySlice {
  history: HistoryItem[];
  loadHistory(): Promise<void>;
  removeHistoryItem(id: string): Promise<void>;
  clearHistory(): Promise<void>;
}

export const createHistorySlice: StateCreator<HistorySlice & ToastSlice, [], [], HistorySlice> = (set, get) => {
  // Counts the changes of `history`: each reload asked for, each removal and clearing done. A
  // reload applies its answer only when nothing has changed since it was asked, so a slow
  // answer cannot bring back entries that were removed meanwhile or undo a later reload.
  let changes = 0;
  // The count at the newest reload asked for.
  let newestReload = 0;
  return {
    history: [],
    loadHistory: async () => {
      const asked = ++changes;
      newestReload = asked;
      let history: HistoryItem[];
      try {
        history = await backendApi.getHistory();
      } catch (err) {
        console.error('Geçmiş yüklenemedi:', err);
        return;
      }
      if (asked === changes) {
        set({ history });
      } else if (asked === newestReload) {
        // Dropped for a removal or clearing, with no later reload under way to take its place:
        // entries written meanwhile would stay hidden, so ask again.
        await get().loadHistory();
      }
    },
    removeHistoryItem: async (id) => {
      try {
        await backendApi.removeHistoryItem(id);
        changes++;
        set((s) => ({ history: s.history.filter((item) => item.id !== id) }));
        get().addToast('info', 'Kayıt silindi');
      } catch (err) {
        get().addToast('error', `Silme hatası: ${errorText(err)}`);
      }
    },
    clearHistory: async () => {
      try {
        await backendApi.clearHistory();
        changes++;
        set({ history: [] });
        get().addToast('info', 'Tüm geçmiş temizlendi');
      } catch (err) {
        get().addToast('error', `Temizleme hatası: ${errorText(err)}`);
      }
    },
  };
};
