import { useEffect, useLayoutEffect, useRef } from 'react';
import { useAppStore } from '../store/useAppStore';
import { TabSlot } from '../tabs/TabSlot';
import { startFrame } from './frameStartup';
import { TaskDrawer } from './TaskDrawer';
import { TitleBar } from './TitleBar';
import { UpdateBanner } from '../update/UpdateBanner';
import { UpdateModal } from '../update/UpdateModal';
import { ToastStack } from './ToastStack';

export function App() {
  const activeTab = useAppStore((s) => s.activeTab);
  const main = useRef<HTMLElement>(null);
  useEffect(() => startFrame(), []);
  // The main area outlives the tabs in it: without this a newly chosen tab would open at the
  // scroll position the previous one was left at, its top hidden. Before the paint, so the
  // old position never shows.
  useLayoutEffect(() => {
    if (main.current) main.current.scrollTop = 0;
  }, [activeTab]);
  return (
    <div className="flex h-full w-full flex-col overflow-hidden bg-[#09090b] text-[#f4f4f5] select-none">
      <TitleBar />
      <UpdateBanner />
      <main ref={main} className="flex-1 overflow-y-auto px-4 py-5">
        {/* Keyed so a tab that is left is dropped with its state and built afresh. */}
        <TabSlot key={activeTab} tab={activeTab} />
      </main>
      <TaskDrawer />
      <UpdateModal />
      <ToastStack />
    </div>
  );
}
