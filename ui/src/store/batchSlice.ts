// The batch list: its queue, the format chosen for it and the state of its one run. Kept in the
// store, not in the tab, so a run goes on being shown (and can be stopped) after the user has
// looked at another tab and come back. The loop itself lives in tabs/batch/batchRun.ts.
import type { StateCreator } from 'zustand';
import type { MediaType } from '../api/types';

export type BatchItemStatus = 'pending' | 'downloading' | 'completed' | 'error';

export interface BatchQueueItem {
  id: string;
  url: string;
  status: BatchItemStatus;
}

/**
 * "stopping": the user has stopped the run, whose current download has not answered yet; a new
 * run waits for it, so two runs never send the same item.
 */
export type BatchRunState = 'idle' | 'running' | 'stopping';

/** The marks one run reads while it goes on; never drawn, each run has its own. */
export interface BatchRunMarks {
  stop: boolean;
  /** The item being downloaded and its runDownload promise, for the stop's cancel. */
  current: { id: string; settled: Promise<unknown> } | null;
}

export interface BatchSlice {
  batchQueue: BatchQueueItem[];
  batchMediaType: MediaType;
  batchVideoQuality: string;
  batchRunState: BatchRunState;
  batchRun: BatchRunMarks | null;
  setBatchMediaType(type: MediaType): void;
  setBatchVideoQuality(quality: string): void;
  appendBatchItems(items: BatchQueueItem[]): void;
  clearBatchQueue(): void;
  /** Applied by id, so items added meanwhile are kept; an id no longer queued changes nothing. */
  setBatchItemStatus(id: string, status: BatchItemStatus): void;
  setBatchRun(run: BatchRunMarks | null, state: BatchRunState): void;
}

// Counted once per queue array (a status change makes a new one), not on every store change: the
// store changes with every progress event, and a queue may hold thousands of items.
const completedCounts = new WeakMap<readonly BatchQueueItem[], number>();

/** How many queued items have completed. */
export function selectBatchCompleted(s: Pick<BatchSlice, 'batchQueue'>): number {
  let n = completedCounts.get(s.batchQueue);
  if (n === undefined) {
    n = 0;
    for (const item of s.batchQueue) if (item.status === 'completed') n++;
    completedCounts.set(s.batchQueue, n);
  }
  return n;
}

export const createBatchSlice: StateCreator<BatchSlice> = (set) => ({
  batchQueue: [],
  batchMediaType: 'video',
  batchVideoQuality: 'best',
  batchRunState: 'idle',
  batchRun: null,
  setBatchMediaType: (type) => set({ batchMediaType: type }),
  setBatchVideoQuality: (quality) => set({ batchVideoQuality: quality }),
  appendBatchItems: (items) => set((s) => ({ batchQueue: [...s.batchQueue, ...items] })),
  clearBatchQueue: () => set({ batchQueue: [] }),
  setBatchItemStatus: (id, status) =>
    set((s) => {
      const index = s.batchQueue.findIndex((item) => item.id === id);
      if (index < 0 || s.batchQueue[index].status === status) return s;
      const batchQueue = s.batchQueue.slice();
      const before = batchQueue[index].status;
      batchQueue[index] = { ...batchQueue[index], status };
      // Carry the count over instead of counting the new array again.
      const completed = completedCounts.get(s.batchQueue);
      if (completed !== undefined) {
        completedCounts.set(batchQueue, completed + (status === 'completed' ? 1 : 0) - (before === 'completed' ? 1 : 0));
      }
      return { batchQueue };
    }),
  setBatchRun: (run, state) => set({ batchRun: run, batchRunState: state }),
});
