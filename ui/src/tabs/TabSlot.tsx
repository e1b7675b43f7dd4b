import type { TabId } from '../store/useAppStore';

/** The place a tab's view is drawn into; the views themselves come later. */
export function TabSlot({ tab }: { tab: TabId }) {
  return <section data-tab={tab} className="min-h-full" />;
}
