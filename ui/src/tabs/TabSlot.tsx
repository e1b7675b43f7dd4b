import type { TabId } from '../store/useAppStore';
import { tabView } from './tabRegistry';

/** The place the active tab's view is drawn into; every tab has its view in the registry. */
export function TabSlot({ tab }: { tab: TabId }) {
  const View = tabView(tab);
  return (
    <section data-tab={tab} className="min-h-full">
      <View />
    </section>
  );
}
