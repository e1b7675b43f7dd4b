// The page's one application store, put together from one slice per concern. Each slice file
// holds its state, its actions and its kinds; a new concern adds a slice file, its import and
// one line each in `AppState` and in the store below. Views read it as
// `useAppStore(selector)`, actions call `useAppStore.getState()`.
// A slice's creator is typed with its own slice and the slices it reads (e.g. the toasts), not
// with the whole store, so the slices never import this file and the imports stay one way.
import { create } from 'zustand';
import { createBatchSlice, type BatchSlice } from './batchSlice';
import { createDownloadsSlice, type DownloadsSlice } from './downloadsSlice';
import { createHistorySlice, type HistorySlice } from './historySlice';
import { createKickSlice, type KickSlice } from './kickSlice';
import { createNavigationSlice, type NavigationSlice } from './navigationSlice';
import { createSettingsSlice, type SettingsSlice } from './settingsSlice';
import { createToastSlice, type ToastSlice } from './toastSlice';
import { createUpdateSlice, type UpdateSlice } from './updateSlice';

export type { TabId } from './navigationSlice';
export type { LogLine } from './downloadsSlice';
export type { Toast, ToastType } from './toastSlice';
export { TOAST_LIFETIME_MS } from './toastSlice';

export type AppState = NavigationSlice & SettingsSlice & HistorySlice & DownloadsSlice & ToastSlice & UpdateSlice & BatchSlice & KickSlice;

export const useAppStore = create<AppState>()((...a) => ({
  ...createNavigationSlice(...a),
  ...createSettingsSlice(...a),
  ...createHistorySlice(...a),
  ...createDownloadsSlice(...a),
  ...createToastSlice(...a),
  ...createUpdateSlice(...a),
  ...createBatchSlice(...a),
  ...createKickSlice(...a),
}));
