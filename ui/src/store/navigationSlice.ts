// Which tab the main area shows.
import type { StateCreator } from 'zustand';
import type { AppState } from './useAppStore';

export type TabId = 'single' | 'playlist' | 'batch' | 'kick' | 'history' | 'settings';

export interface NavigationSlice {
  activeTab: TabId;
  setActiveTab(tab: TabId): void;
}

export const createNavigationSlice: StateCreator<AppState, [], [], NavigationSlice> = (set) => ({
  activeTab: 'single',
  setActiveTab: (tab) => set({ activeTab: tab }),
});
