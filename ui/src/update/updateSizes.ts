/** A byte count in the update dialog: "0 B", else mebibytes with one decimal and " MB". */
export function formatUpdateSize(bytes: number): string {
  if (bytes === 0) return '0 B';
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

/** The dialog's size line: received " / " total " (%" percent ")". */
export function updateSizeLine(progress: { downloaded: number; total: number; percent: number } | null): string {
  const downloaded = progress?.downloaded ?? 0;
  const total = progress?.total ?? 0;
  const percent = progress?.percent ?? 0;
  return `${formatUpdateSize(downloaded)} / ${formatUpdateSize(total)} (%${percent})`;
}
