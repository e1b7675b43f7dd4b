// The task drawer: the one progress it shows, whether its body is open, and the console lines.
import { isActiveStatus } from '../api/downloadStatus';
import type { StateCreator } from 'zustand';
import type { DownloadProgress, LogMessage } from '../api/types';

const LOG_LINES_KEPT = 200; // plus the new one: 201 lines at most

/** A console line, numbered in arrival order so the console can key its rows. */
export interface LogLine extends LogMessage {
  seq: number;
}

export interface DownloadsSlice {
  drawerOpen: boolean;
  activeProgress: DownloadProgress | null;
  logMessages: LogLine[];
  logSeq: number;
  setDrawerOpen(open: boolean): void;
  setActiveProgress(progress: DownloadProgress | null): void;
  addLogMessage(message: LogMessage): void;
  clearLogs(): void;
}

export const createDownloadsSlice: StateCreator<DownloadsSlice> = (set) => ({
  drawerOpen: false,
  activeProgress: null,
  logMessages: [],
  logSeq: 0,
  setDrawerOpen: (open) => set({ drawerOpen: open }),
  // Never closes the drawer: only the user does that.
  setActiveProgress: (progress) =>
    set((s) => ({ activeProgress: progress, drawerOpen: s.drawerOpen || isActiveStatus(progress?.status) })),
  addLogMessage: (message) =>
    set((s) => {
      // slice + push: several times cheaper than a spread, and a burst calls this per line.
      const logMessages = s.logMessages.slice(-LOG_LINES_KEPT);
      logMessages.push({ ...message, seq: s.logSeq + 1 });
      return { logMessages, logSeq: s.logSeq + 1 };
    }),
  clearLogs: () => set({ logMessages: [] }),
});
