// The batch queue as a scrolling table: position, address and a status badge per item. A queue
// may hold thousands of addresses, so only the rows in view (and a few around them) exist, each
// of fixed height and memoised by item: adding, starting and every status change stay cheap.
import { memo } from 'react';
import { CircleAlert, CircleCheck, Clock, LoaderCircle, type LucideIcon } from 'lucide-react';
import { useShallow } from 'zustand/react/shallow';
import { useWindowedRows } from '../../components/windowedRows';
import type { BatchItemStatus, BatchQueueItem } from '../../store/batchSlice';
import { useAppStore } from '../../store/useAppStore';

const BADGES: Record<BatchItemStatus, { text: string; icon: LucideIcon; className: string }> = {
  pending: { text: 'Bekliyor', icon: Clock, className: 'border-zinc-700 bg-zinc-800/60 text-zinc-400' },
  downloading: {
    text: 'İndiriliyor',
    icon: LoaderCircle,
    className: 'animate-pulse border-teal-500/40 bg-teal-500/10 text-teal-300',
  },
  completed: { text: 'Tamamlandı', icon: CircleCheck, className: 'border-emerald-500/40 bg-emerald-500/10 text-emerald-300' },
  error: { text: 'Hata', icon: CircleAlert, className: 'border-rose-500/40 bg-rose-500/10 text-rose-300' },
};

function StatusBadge({ status }: { status: BatchItemStatus }) {
  const { text, icon: Icon, className } = BADGES[status];
  return (
    <span className={`flex shrink-0 items-center gap-1 rounded-full border px-2 py-0.5 text-[11px] font-semibold ${className}`}>
      <Icon size={12} className={status === 'downloading' ? 'animate-spin' : undefined} />
      {text}
    </span>
  );
}

const ROW_HEIGHT = 36; // px, the height every row is drawn at
const VIEW_HEIGHT = 288; // px, the list's largest height (18rem)
const OVERSCAN = 6; // rows drawn beyond each edge of the view

const QueueRow = memo(function QueueRow({ item, position }: { item: BatchQueueItem; position: number }) {
  return (
    <li
      data-batch-item={item.id}
      data-status={item.status}
      style={{ top: (position - 1) * ROW_HEIGHT, height: ROW_HEIGHT }}
      className="absolute inset-x-0 flex items-center gap-3 border-b border-zinc-800/70 px-4 text-sm"
    >
      <span className="w-10 shrink-0 text-right font-mono text-xs text-zinc-500">{position}.</span>
      <span className="min-w-0 flex-1 truncate font-mono text-xs text-zinc-200" title={item.url}>
        {item.url}
      </span>
      <StatusBadge status={item.status} />
    </li>
  );
});

function QueueRows({ count }: { count: number }) {
  const rows = useWindowedRows(count, { stride: ROW_HEIGHT, view: VIEW_HEIGHT, overscan: OVERSCAN });
  // Only the items in view, compared one by one: a change out of view draws nothing.
  const shown = useAppStore(useShallow((s) => s.batchQueue.slice(rows.first, rows.last)));
  return (
    <div ref={rows.box} className="max-h-[18rem] overflow-y-auto" onScroll={rows.onScroll} data-batch-rows>
      <ol className="relative" style={{ height: rows.height }}>
        {shown.map((item, i) => (
          <QueueRow key={item.id} item={item} position={rows.first + i + 1} />
        ))}
      </ol>
    </div>
  );
}

export function BatchQueueList() {
  const count = useAppStore((s) => s.batchQueue.length);
  return (
    <section className="glass-panel overflow-hidden rounded-2xl" data-batch-queue>
      <div className="flex items-center justify-between border-b border-zinc-800 px-4 py-3 text-sm font-semibold text-zinc-200">
        <span>Kuyruktaki Bağlantılar ({count})</span>
        <span className="text-xs font-medium text-zinc-400">Durum</span>
      </div>
      {count === 0 ? (
        <p className="px-4 py-8 text-center text-sm text-zinc-500 italic">
          Henüz kuyruğa link eklenmedi. Yukarıdaki alana linkleri yapıştırın.
        </p>
      ) : (
        <QueueRows count={count} />
      )}
    </section>
  );
}
