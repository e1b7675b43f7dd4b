// The batch queue as a scrolling table: position, address and a status badge per item. Rows are
// memoised by item, so a status change redraws one row even in a queue of a thousand.
import { memo } from 'react';
import { CircleAlert, CircleCheck, Clock, LoaderCircle, type LucideIcon } from 'lucide-react';
import type { BatchItemStatus, BatchQueueItem } from '../store/batchSlice';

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

const QueueRow = memo(function QueueRow({ item, position }: { item: BatchQueueItem; position: number }) {
  return (
    <li data-batch-item={item.id} data-status={item.status} className="flex items-center gap-3 px-4 py-2 text-sm">
      <span className="w-10 shrink-0 text-right font-mono text-xs text-zinc-500">{position}.</span>
      <span className="min-w-0 flex-1 truncate font-mono text-xs text-zinc-200" title={item.url}>
        {item.url}
      </span>
      <StatusBadge status={item.status} />
    </li>
  );
});

export function BatchQueueList({ queue }: { queue: readonly BatchQueueItem[] }) {
  return (
    <section className="glass-panel overflow-hidden rounded-2xl" data-batch-queue>
      <div className="flex items-center justify-between border-b border-zinc-800 px-4 py-3 text-sm font-semibold text-zinc-200">
        <span>Kuyruktaki Bağlantılar ({queue.length})</span>
        <span className="text-xs font-medium text-zinc-400">Durum</span>
      </div>
      {queue.length === 0 ? (
        <p className="px-4 py-8 text-center text-sm text-zinc-500 italic">
          Henüz kuyruğa link eklenmedi. Yukarıdaki alana linkleri yapıştırın.
        </p>
      ) : (
        <ol className="max-h-[18rem] divide-y divide-zinc-800/70 overflow-y-auto">
          {queue.map((item, index) => (
            <QueueRow key={item.id} item={item} position={index + 1} />
          ))}
        </ol>
      )}
    </section>
  );
}
