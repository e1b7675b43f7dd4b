// Every tab of the main area: its label and icon in the title bar and the view drawn for it.
// Keyed by `TabId`, so a tab added there does not compile until it has its entry here.
import type { ComponentType } from 'react';
import { Download, History, Layers, ListVideo, Radio, Settings, type LucideIcon } from 'lucide-react';
import type { TabId } from '../store/useAppStore';
import { BatchTab } from './batch/BatchTab';
import { HistoryTab } from './history/HistoryTab';
import { KickStudioTab } from './kick/KickStudioTab';
import { PlaylistTab } from './playlist/PlaylistTab';
import { SettingsTab } from './settings/SettingsTab';
import { SingleDownloadTab } from './single/SingleDownloadTab';

export interface TabInfo {
  id: TabId;
  label: string;
  icon: LucideIcon;
  view: ComponentType;
}

// In the title bar's order.
const REGISTRY: Readonly<Record<TabId, Omit<TabInfo, 'id'>>> = {
  single: { label: 'Tekli İndir', icon: Download, view: SingleDownloadTab },
  playlist: { label: 'Oynatma Listesi', icon: ListVideo, view: PlaylistTab },
  batch: { label: 'Toplu İndir', icon: Layers, view: BatchTab },
  kick: { label: 'Kick Studio', icon: Radio, view: KickStudioTab },
  history: { label: 'Geçmiş', icon: History, view: HistoryTab },
  settings: { label: 'Ayarlar', icon: Settings, view: SettingsTab },
};

/** The tabs in the order of the entries above (an object keeps its text keys in that order). */
export const TABS: readonly TabInfo[] = (Object.keys(REGISTRY) as TabId[]).map((id) => ({ id, ...REGISTRY[id] }));

export function tabView(tab: TabId): ComponentType {
  return REGISTRY[tab].view;
}
