// The self-update state. Only the flags exist so far; the check and the install fill in
// `updateResult` and `updateProgress` with their own record types.
import type { StateCreator } from 'zustand';
import type { AppState } from './useAppStore';

export interface UpdateSlice {
  updateResult: unknown | null;
  showUpdateModal: boolean;
  showUpdateBanner: boolean;
  updateDownloading: boolean;
  updateProgress: unknown | null;
  setShowUpdateModal(show: boolean): void;
  setShowUpdateBanner(show: boolean): void;
}

export const createUpdateSlice: StateCreator<AppState, [], [], UpdateSlice> = (set) => ({
  updateResult: null,
  showUpdateModal: false,
  showUpdateBanner: false,
  updateDownloading: false,
  updateProgress: null,
  setShowUpdateModal: (show) => set({ showUpdateModal: show }),
  setShowUpdateBanner: (show) => set({ showUpdateBanner: show }),
});
