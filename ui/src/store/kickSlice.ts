// The addresses the Kick tab has under way: its past-broadcast and clip downloads and its live
// recordings. Kept in the store, not in the tab, so a later view of the tab still shows them
// busy (and refuses a second start) until their download ends.
import type { StateCreator } from 'zustand';

export interface KickSlice {
  /** Item addresses and channel playback addresses whose download has not ended. */
  kickUnderWay: ReadonlySet<string>;
  /** Adds `url`; false when it is already under way. Read synchronously, so a double press is refused too. */
  claimKickAddress(url: string): boolean;
  releaseKickAddress(url: string): void;
}

export const createKickSlice: StateCreator<KickSlice> = (set, get) => ({
  kickUnderWay: new Set(),
  claimKickAddress: (url) => {
    if (get().kickUnderWay.has(url)) return false;
    set((s) => ({ kickUnderWay: new Set(s.kickUnderWay).add(url) }));
    return true;
  },
  releaseKickAddress: (url) =>
    set((s) => {
      if (!s.kickUnderWay.has(url)) return s;
      const kickUnderWay = new Set(s.kickUnderWay);
      kickUnderWay.delete(url);
      return { kickUnderWay };
    }),
});
