import type { ComponentType } from 'react';
import type { TabId } from '../store/useAppStore';
import { BatchTab } from './batch/BatchTab';
import { PlaylistTab } from './playlist/PlaylistTab';
import { HistoryTab } from './history/HistoryTab';
import { KickStudioTab } from './kick/KickStudioTab';
import { SettingsTab } from './settings/SettingsTab';
import { SingleDownloadTab } from './single/SingleDownloadTab';

// One entry per tab view; a tab without a view shows an empty slot.
const VIEWS: Partial<Record<TabId, ComponentType>> = {
  single: SingleDownloadTab,
  playlist: PlaylistTab,
  batch: BatchTab,
  kick: KickStudioTab,
  history: HistoryTab,
  settings: SettingsTab,
};

/** The place the active tab's view is drawn into. */
export function TabSlot({ tab }: { tab: TabId }) {
  const View = VIEWS[tab];
  return (
    <section data-tab={tab} className="min-h-full">
      {View && <View />}
    </section>
  );
}
