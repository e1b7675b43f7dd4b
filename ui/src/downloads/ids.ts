// Download ids: a prefix naming where the download was started, then the current time in
// milliseconds since the Unix epoch. The core refuses an id that is already running, so a
// caller that makes several ids at once (the batch list) adds an index of its own.
//
//   makeDownloadId('dl')              -> "dl-1765700000000"
//   makeDownloadId('kick-live', now)  -> "kick-live-<now>"
//   makeBatchItemIds(3, now)          -> ["batch-<now>-0", "batch-<now>-1", "batch-<now>-2"]

export type DownloadIdKind = 'dl' | 'playlist' | 'batch' | 'kick-live' | 'kick-item';

export function makeDownloadId(kind: DownloadIdKind, now: number = Date.now()): string {
  return `${kind}-${now}`;
}

/** The ids of `count` batch items added together: one time stamp, then each item's index. */
export function makeBatchItemIds(count: number, now: number = Date.now()): string[] {
  return Array.from({ length: count }, (_, index) => `${makeDownloadId('batch', now)}-${index}`);
}
