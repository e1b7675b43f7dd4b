// The history tab: the finished downloads the core keeps, with a search, the file actions and
// removal. The list lives in the store; the tab holds only the search text.
import { memo, useDeferredValue, useEffect, useMemo, useState } from 'react';
import { Clock, FileAudio, FileVideo, FolderOpen, HardDrive, History, Play, Search, Trash2 } from 'lucide-react';
import { backendApi } from '../../api/backend';
import { errorText } from '../../api/transport';
import type { HistoryItem } from '../../api/types';
import { occurrenceKeys } from '../../components/listKeys';
import { Panel } from '../../components/Panel';
import { TabColumn } from '../../components/TabColumn';
import { useWindowedRows } from '../../components/windowedRows';
import { useAppStore } from '../../store/useAppStore';
import { isAudioEntry, searchHistory, shownSize } from './historyView';

type FileAction = 'open' | 'reveal';

async function fileAction(action: FileAction, item: HistoryItem): Promise<void> {
  const { addToast } = useAppStore.getState();
  if (item.file_path === '') {
    addToast('warn', 'Dosya konumu bulunamadı');
    return;
  }
  try {
    if (action === 'open') await backendApi.openHistoryFile(item.file_path);
    else await backendApi.showHistoryInFolder(item.file_path);
  } catch (err) {
    addToast('error', `${action === 'open' ? 'Dosya açılamadı: ' : 'Klasör açılamadı: '}${errorText(err)}`);
  }
}

const ROW_HEIGHT = 70; // px, the height every row is drawn at
const ROW_GAP = 8; // px between rows
const ROW_STRIDE = ROW_HEIGHT + ROW_GAP;
const LIST_HEIGHT = 500; // px, the list's largest height

// A row stands at its place among the shown entries; it carries that place and their number
// (aria-posinset, aria-setsize), since only the rows in view exist.
const HistoryRow = memo(function HistoryRow({ item, index, count }: { item: HistoryItem; index: number; count: number }) {
  const audio = isAudioEntry(item);
  const size = shownSize(item.size);
  const Icon = audio ? FileAudio : FileVideo;
  return (
    <li
      data-history-row={item.id}
      aria-posinset={index + 1}
      aria-setsize={count}
      style={{ top: index * ROW_STRIDE, height: ROW_HEIGHT }}
      className="absolute inset-x-0 flex items-center gap-3 rounded-xl border border-zinc-800/80 bg-zinc-900/50 p-3 hover:border-teal-500/25"
    >
      <div
        data-kind={audio ? 'audio' : 'video'}
        className={`flex h-10 w-10 shrink-0 items-center justify-center rounded-lg ${audio ? 'bg-emerald-500/10 text-emerald-400' : 'bg-teal-500/10 text-teal-400'}`}
      >
        <Icon size={20} />
      </div>
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-bold text-zinc-100" title={item.title}>
          {item.title}
        </p>
        <div className="mt-1 flex items-center gap-x-3 overflow-hidden font-mono whitespace-nowrap text-[11px] text-zinc-400">
          <span className="flex items-center gap-1">
            <Clock size={11} /> {item.date}
          </span>
          <span className="rounded border border-zinc-700 bg-zinc-800/70 px-1.5 py-px text-[10px] font-semibold text-zinc-300 uppercase">{item.format}</span>
          {size !== null && (
            <span className="flex items-center gap-1" data-size>
              <HardDrive size={11} /> {size}
            </span>
          )}
        </div>
      </div>
      <div className="flex shrink-0 items-center gap-1">
        <button type="button" title="Varsayılan Oynatıcıda Aç" onClick={() => void fileAction('open', item)} className="rounded-lg p-2 text-teal-400 hover:bg-teal-500/10">
          <Play size={16} />
        </button>
        <button type="button" title="Klasörde Göster" onClick={() => void fileAction('reveal', item)} className="rounded-lg p-2 text-zinc-400 hover:bg-zinc-800 hover:text-zinc-200">
          <FolderOpen size={16} />
        </button>
        <button
          type="button"
          title="Kayıttan Sil"
          onClick={() => void useAppStore.getState().removeHistoryItem(item.id)}
          className="rounded-lg p-2 text-zinc-500 hover:bg-rose-500/10 hover:text-rose-400"
        >
          <Trash2 size={16} />
        </button>
      </div>
    </li>
  );
});

export function HistoryTab() {
  const history = useAppStore((s) => s.history);
  const [search, setSearch] = useState('');
  // The list follows the field at a lower priority, so a keystroke is drawn before the rows.
  const deferredSearch = useDeferredValue(search);
  const keyed = useMemo(() => occurrenceKeys(history, (item) => item.id), [history]);
  const shown = useMemo(() => {
    if (deferredSearch === '') return keyed;
    const kept = new Set(searchHistory(history, deferredSearch));
    return keyed.filter(([, item]) => kept.has(item));
  }, [keyed, history, deferredSearch]);
  const rows = useWindowedRows(shown.length, { stride: ROW_STRIDE, view: LIST_HEIGHT, overscan: 3 });

  useEffect(() => {
    void useAppStore.getState().loadHistory();
  }, []);

  return (
    <TabColumn view="history">
      <Panel className="flex flex-wrap items-center justify-between gap-3">
        <div className="relative min-w-56 flex-1">
          <Search size={16} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-zinc-500" />
          <input
            type="text"
            value={search}
            onChange={(e) => setSearch(e.target.value)}
            placeholder="İndirme geçmişinde ara..."
            className="w-full rounded-lg border border-zinc-800 bg-zinc-950/70 py-2 pr-3 pl-9 text-sm text-zinc-100 outline-none placeholder:text-zinc-600 focus:border-teal-500/60"
          />
        </div>
        <div className="flex items-center gap-3">
          <span data-history-total className="text-xs text-zinc-400">
            Toplam: {history.length} kayıt
          </span>
          <button
            type="button"
            disabled={history.length === 0}
            onClick={() => void useAppStore.getState().clearHistory()}
            className="flex items-center gap-2 rounded-lg bg-rose-600 px-3 py-2 text-xs font-semibold text-white hover:bg-rose-500 disabled:cursor-not-allowed disabled:opacity-40"
          >
            <Trash2 size={14} /> Tümünü Temizle
          </button>
        </div>
      </Panel>
      {shown.length === 0 && (
        <div data-history-empty className="flex flex-col items-center gap-3 py-16 text-center">
          <History size={56} className="text-zinc-700" />
          <p className="text-sm font-semibold text-zinc-300">{deferredSearch !== '' ? 'Aramanıza uygun kayıt bulunamadı' : 'Henüz indirme geçmişi boş'}</p>
          <p className="text-xs text-zinc-500">İndirdiğiniz videolar ve sesler burada listelenir.</p>
        </div>
      )}
      {/* Only the rows in view exist, so a keystroke in the search costs the same with hundreds
          of entries as with ten. */}
      <div ref={rows.box} onScroll={rows.onScroll} data-history-list hidden={shown.length === 0} className="max-h-[500px] overflow-y-auto pr-1">
        <ul className="relative" style={{ height: Math.max(0, rows.height - ROW_GAP) }}>
          {shown.slice(rows.first, rows.last).map(([key, item], i) => (
            <HistoryRow key={key} item={item} index={rows.first + i} count={shown.length} />
          ))}
        </ul>
      </div>
    </TabColumn>
  );
}
