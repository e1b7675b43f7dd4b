// The centred column a tab's panels stand in. The task drawer is fixed over the bottom of the
// main area; while it exists the column ends with room for it, so the last control of a tab
// can always be scrolled above the drawer.
//
//   <TabColumn view="single">…panels…</TabColumn>   (found by tests as [data-tab-view="single"])
import type { ReactNode } from 'react';
import { useAppStore } from '../store/useAppStore';

export interface TabColumnProps {
  view: string;
  children: ReactNode;
  /** The column's largest width (a utility class). */
  width?: string;
}

export function TabColumn({ view, children, width = 'max-w-4xl' }: TabColumnProps) {
  const drawerShown = useAppStore((s) => s.drawerOpen || s.activeProgress !== null);
  const drawerOpen = useAppStore((s) => s.drawerOpen);
  const room = drawerOpen ? 'pb-[27rem]' : drawerShown ? 'pb-16' : 'pb-4';
  return (
    <div data-tab-view={view} className={`mx-auto flex w-full ${width} flex-col gap-4 ${room}`}>
      {children}
    </div>
  );
}
