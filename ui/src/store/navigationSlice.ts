// Which tab the main area shows.
import type { StateCreator } from 'zustand';

// Each tab's label, icon and view are in tabs/tabRegistry.ts, which must list every one.
export type TabId = 'single' | 'playlist' | 'batch' | 'kick' | 'history' | 'settings';

export interface NavigationSlice {
  activeTab: TabId;
  setActiveTab(tab: TabId): void;
}

export const createNavigationSlice: StateCreator<NavigationSlice> = (set) => ({
  activeTab: 'single',
  setActiveTab: (tab) => set({ activeTab: tab }),
});
