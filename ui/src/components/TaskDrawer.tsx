import { memo, useEffect, useRef, useState } from 'react';
import {
  Check,
  ChevronDown,
  ChevronUp,
  CircleAlert,
  Radio,
  SquareStop,
  Terminal,
  Trash2,
} from 'lucide-react';
import { backendApi } from '../api/backend';
import { isActiveStatus } from '../api/downloadStatus';
import { errorText } from '../api/transport';
import type { DownloadProgress, LogLevel } from '../api/types';
import { useAppStore, type LogLine } from '../store/useAppStore';

function StatusBadge({ progress }: { progress: DownloadProgress | null }) {
  if (progress === null) return null;
  const base = 'flex items-center gap-1 rounded-full border px-2 py-0.5 text-[11px] font-semibold';
  switch (progress.status) {
    case 'live_recording':
      return (
        <span className={`${base} animate-pulse border-rose-500/40 bg-rose-500/15 text-rose-300`}>
          <Radio size={12} /> CANLI YAYIN KAYDI
        </span>
      );
    case 'downloading':
      return (
        <span className={`${base} border-teal-500/40 bg-teal-500/10 text-teal-300`}>
          İndiriliyor: %{(progress.percent || 0).toFixed(1)}
        </span>
      );
    case 'completed':
      return (
        <span className={`${base} border-emerald-500/40 bg-emerald-500/10 text-emerald-300`}>
          <Check size={12} /> Tamamlandı
        </span>
      );
    case 'error':
      return (
        <span className={`${base} border-rose-500/40 bg-rose-500/10 text-rose-300`}>
          <CircleAlert size={12} /> Hata
        </span>
      );
    case 'processing':
    case 'cancelled':
      return null;
    default:
      progress.status satisfies never;
      return null;
  }
}

const LEVEL_CLASSES = {
  error: 'text-rose-400 font-semibold',
  warn: 'text-amber-400',
  success: 'text-emerald-400 font-semibold',
  accent: 'text-teal-300',
  info: 'text-zinc-400',
} as const satisfies Record<LogLevel, string>;

interface ProgressProps {
  progress: DownloadProgress;
  cancelling: boolean;
  onCancel: () => void;
}

function ProgressSection({ progress, cancelling, onCancel }: ProgressProps) {
  const live = progress.status === 'live_recording';
  const width = Math.min(100, Math.max(0, progress.percent || 0));

  return (
    <div className="space-y-2" data-drawer-progress>
      <div className="flex items-center justify-between gap-4 text-xs">
        <span className="max-w-[65%] truncate text-zinc-300">{progress.message || 'İşlem yürütülüyor...'}</span>
        <span className="flex shrink-0 items-center gap-3 font-mono text-[11px] text-zinc-400">
          {progress.speed && <span>Hız: {progress.speed}</span>}
          {progress.eta && <span>Kalan: {progress.eta}</span>}
          {progress.total_bytes && (
            <span>
              {progress.downloaded_bytes || '0B'} / {progress.total_bytes}
            </span>
          )}
        </span>
      </div>
      <div className="h-2.5 overflow-hidden rounded-full bg-zinc-800">
        <div
          data-progress-fill
          className={`h-full rounded-full transition-[width] duration-300 ${
            live
              ? 'animate-pulse bg-gradient-to-r from-rose-500 to-amber-400'
              : 'bg-gradient-to-r from-teal-400 to-emerald-400 shadow-[0_0_10px_rgba(45,212,191,0.45)]'
          }`}
          style={{ width: `${width}%` }}
        />
      </div>
      {isActiveStatus(progress.status) && (
        <div className="flex justify-end">
          <button
            type="button"
            onClick={onCancel}
            disabled={cancelling}
            className="flex items-center gap-1.5 rounded-md border border-rose-500/40 bg-rose-500/10 px-3 py-1 text-xs font-medium text-rose-300 transition-colors hover:bg-rose-500/20 disabled:cursor-not-allowed disabled:opacity-60"
          >
            <SquareStop size={13} />
            {cancelling ? 'Durduruluyor...' : live ? 'Kaydı Durdur' : 'İptal Et'}
          </button>
        </div>
      )}
    </div>
  );
}

// A row never changes once shown, so a new line costs one row, not the whole console.
const ConsoleRow = memo(function ConsoleRow({ line }: { line: LogLine }) {
  return <div className={`break-all ${LEVEL_CLASSES[line.level]}`}>{line.text}</div>;
});

// Memoised: the drawer re-renders on every progress change (a batch seeds it once per item),
// and the console's up to 201 rows change only with a new line.
const Console = memo(function Console({ lines }: { lines: LogLine[] }) {
  const clearLogs = useAppStore((s) => s.clearLogs);
  const scroller = useRef<HTMLDivElement>(null);
  const lastSeq = lines.length > 0 ? lines[lines.length - 1].seq : 0;
  useEffect(() => {
    // At most once per frame, when the frame lays the page out anyway: reading the height
    // right after each line would force a layout per line.
    const frame = requestAnimationFrame(() => {
      const el = scroller.current;
      if (el) el.scrollTop = el.scrollHeight;
    });
    return () => cancelAnimationFrame(frame);
  }, [lastSeq]);
  return (
    <div className="overflow-hidden rounded-lg border border-zinc-800 bg-black/40">
      <div className="flex items-center justify-between border-b border-zinc-800 px-3 py-1.5">
        <span className="flex items-center gap-1.5 text-[11px] font-medium text-zinc-400">
          <Terminal size={12} /> Terminal Çıktısı
        </span>
        <button
          type="button"
          onClick={clearLogs}
          className="flex items-center gap-1 rounded px-1.5 py-0.5 text-[11px] text-zinc-400 hover:bg-zinc-800 hover:text-zinc-200"
        >
          <Trash2 size={12} /> Temizle
        </button>
      </div>
      <div ref={scroller} data-console className="selectable h-36 overflow-y-auto px-3 py-2 font-mono text-[11px] leading-relaxed">
        {lines.length === 0 ? (
          <p className="text-zinc-600 italic">Henüz log iletisi yok.</p>
        ) : (
          lines.map((line) => <ConsoleRow key={line.seq} line={line} />)
        )}
      </div>
    </div>
  );
});

export function TaskDrawer() {
  const drawerOpen = useAppStore((s) => s.drawerOpen);
  const setDrawerOpen = useAppStore((s) => s.setDrawerOpen);
  const progress = useAppStore((s) => s.activeProgress);
  const logMessages = useAppStore((s) => s.logMessages);
  // Both survive while the body is folded away.
  const [showConsole, setShowConsole] = useState(true);
  const [cancelling, setCancelling] = useState(false);

  const cancel = async () => {
    if (!progress?.id || cancelling) return;
    setCancelling(true);
    const { addToast } = useAppStore.getState();
    try {
      await backendApi.cancelDownload(progress.id);
      addToast('info', 'İndirme iptal edildi');
    } catch (err) {
      addToast('error', `İptal edilemedi: ${errorText(err)}`);
    } finally {
      setCancelling(false);
    }
  };

  if (!drawerOpen && progress === null) return null;
  return (
    <section
      data-drawer={drawerOpen ? 'open' : 'closed'}
      className="fixed inset-x-0 bottom-0 z-40 border-t border-teal-500/30 bg-zinc-950/95 backdrop-blur-md"
    >
      <div className="flex items-center justify-between gap-3 px-4 py-2">
        <div className="flex items-center gap-3">
          <button
            type="button"
            onClick={() => setDrawerOpen(!drawerOpen)}
            className="flex items-center gap-1.5 text-xs font-semibold text-zinc-200 hover:text-teal-300"
          >
            {drawerOpen ? <ChevronDown size={15} /> : <ChevronUp size={15} />}
            Canlı Görev &amp; Konsol
          </button>
          <StatusBadge progress={progress} />
        </div>
        <div className="flex items-center gap-1">
          <button
            type="button"
            onClick={() => setShowConsole(!showConsole)}
            aria-pressed={showConsole}
            className={`flex items-center gap-1.5 rounded-md px-2 py-1 text-[11px] font-medium transition-colors ${
              showConsole ? 'bg-teal-400/10 text-teal-300' : 'text-zinc-400 hover:bg-zinc-800 hover:text-zinc-200'
            }`}
          >
            <Terminal size={13} />
            Loglar ({logMessages.length})
          </button>
          <button
            type="button"
            onClick={() => setDrawerOpen(false)}
            title="Paneli Gizle"
            className="rounded-md p-1 text-zinc-400 hover:bg-zinc-800 hover:text-zinc-200"
          >
            <ChevronDown size={15} />
          </button>
        </div>
      </div>
      {drawerOpen && (
        <div className="max-h-[360px] space-y-3 overflow-y-auto px-4 pb-3" data-drawer-body>
          {progress && <ProgressSection progress={progress} cancelling={cancelling} onCancel={cancel} />}
          {showConsole && <Console lines={logMessages} />}
        </div>
      )}
    </section>
  );
}
