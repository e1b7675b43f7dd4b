import { Download, History, Layers, ListVideo, Radio, Settings, type LucideIcon } from 'lucide-react';
import type { TabId } from '../store/useAppStore';

export interface TabInfo {
  id: TabId;
  label: string;
  icon: LucideIcon;
}

export const TABS: readonly TabInfo[] = [
  { id: 'single', label: 'Tekli İndir', icon: Download },
  { id: 'playlist', label: 'Oynatma Listesi', icon: ListVideo },
  { id: 'batch', label: 'Toplu İndir', icon: Layers },
  { id: 'kick', label: 'Kick Studio', icon: Radio },
  { id: 'history', label: 'Geçmiş', icon: History },
  { id: 'settings', label: 'Ayarlar', icon: Settings },
];
