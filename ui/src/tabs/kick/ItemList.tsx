// The past broadcasts or the clips of a discovery, in the answer's order, each with "İndir".
import { Clock, Download, Eye } from 'lucide-react';
import type { KickClip, KickVod } from '../../api/types';
import { BusyButton } from '../../components/BusyButton';
import { occurrenceKeys } from '../../components/listKeys';
import { RemoteImage } from '../../components/RemoteImage';
import { formatCount, type KickList } from './ChannelCard';
import type { KickItem } from './kickDownloads';

export interface ItemListProps {
  list: KickList;
  items: readonly KickItem[];
  busy: ReadonlySet<string>;
  onDownload(item: KickItem): void;
}

function ItemRow({ list, item, busy, onDownload }: { list: KickList; item: KickItem; busy: boolean; onDownload(item: KickItem): void }) {
  const clip = list === 'clips' ? (item as KickClip) : null;
  return (
    <li data-kick-item={item.id} className="flex items-center gap-3 rounded-xl border border-zinc-800/80 bg-zinc-900/50 p-3">
      {item.thumbnail != null && (
        <RemoteImage src={item.thumbnail} alt={item.title} className="aspect-video w-32 shrink-0 rounded-lg bg-zinc-800 object-cover" />
      )}
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-semibold text-zinc-100" title={item.title}>
          {item.title}
        </p>
        <div className="mt-1 flex flex-wrap items-center gap-x-3 gap-y-1 text-[11px] text-zinc-400">
          {clip ? (
            <>
              {clip.creator != null && (
                <span>
                  Oluşturan: <b className="text-zinc-200">{clip.creator}</b>
                </span>
              )}
              <span className="flex items-center gap-1">
                <Eye size={11} /> {formatCount(item.views)}
              </span>
            </>
          ) : (
            <>
              <span className="flex items-center gap-1 font-mono">
                <Clock size={11} /> {(item as KickVod).duration}
              </span>
              <span className="flex items-center gap-1">
                <Eye size={11} /> {formatCount(item.views)} izlenme
              </span>
            </>
          )}
          <span className="font-mono">{item.date}</span>
        </div>
      </div>
      <BusyButton busy={busy} icon={Download} label="İndir" busyLabel="İndiriliyor..." onClick={() => onDownload(item)} />
    </li>
  );
}

export function ItemList({ list, items, busy, onDownload }: ItemListProps) {
  const vods = list === 'vods';
  return (
    <section data-kick-list={list} className="glass-panel rounded-2xl p-5">
      <h3 className="mb-3 text-sm font-semibold text-zinc-200">
        {vods ? 'Geçmiş Yayınlar' : 'Klipler'} ({items.length})
      </h3>
      {items.length === 0 ? (
        <p className="text-sm text-zinc-500 italic">{vods ? 'Kayıtlı geçmiş yayın bulunamadı.' : 'Kayıtlı klip bulunamadı.'}</p>
      ) : (
        <ul className="flex max-h-[24rem] flex-col gap-2 overflow-y-auto pr-1">
          {occurrenceKeys(items, (item) => item.id).map(([key, item]) => (
            <ItemRow key={key} list={list} item={item} busy={busy.has(item.url)} onDownload={onDownload} />
          ))}
        </ul>
      )}
    </section>
  );
}
