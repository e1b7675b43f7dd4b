// What the history tab shows of the store's history: the entries a search keeps, and whether
// an entry counts as audio.
import type { HistoryItem } from '../../api/types';

const AUDIO_FORMATS: ReadonlySet<string> = new Set(['mp3', 'm4a', 'flac', 'wav', 'opus']);

export function isAudioEntry(item: Pick<HistoryItem, 'format'>): boolean {
  return AUDIO_FORMATS.has(item.format.toLowerCase());
}

/**
 * The entries, in order, whose title or format contains `search`, all three lower-cased by
 * Unicode's default rules (toLowerCase, not the locale's: "I" becomes "i"). The search text is
 * not trimmed; an empty one keeps every entry.
 */
export function searchHistory(history: readonly HistoryItem[], search: string): readonly HistoryItem[] {
  if (search === '') return history;
  const needle = search.toLowerCase();
  return history.filter((item) => item.title.toLowerCase().includes(needle) || item.format.toLowerCase().includes(needle));
}

/** The size is shown unless it is empty or the core's "—" for an unknown size. */
export function shownSize(size: string): string | null {
  return size === '' || size === '—' ? null : size;
}
