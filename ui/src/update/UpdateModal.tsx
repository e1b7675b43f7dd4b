// The dialog that offers a found update: its notes, and the install with its progress. While the
// install runs it cannot be closed and covers the whole page. It holds the keyboard while open
// (useDialogFocus): the focus stays inside, and Escape closes it when closing is allowed.
import { ArrowRight, Download, LoaderCircle, RefreshCw, Sparkles, X } from 'lucide-react';
import { useRef } from 'react';
import { useDialogFocus } from '../components/useDialogFocus';
import { APP_VERSION } from '../version';
import { useAppStore } from '../store/useAppStore';
import { updateSizeLine } from './updateSizes';

const DEFAULT_NOTES = 'Bu sürüm kararlılık iyileştirmeleri ve performans güncellemeleri içerir.';

export function UpdateModal() {
  const result = useAppStore((s) => s.updateResult);
  const shown = useAppStore((s) => s.showUpdateModal);
  const downloading = useAppStore((s) => s.updateDownloading);
  const progress = useAppStore((s) => s.updateProgress);
  const setShowUpdateModal = useAppStore((s) => s.setShowUpdateModal);
  const installUpdate = useAppStore((s) => s.installUpdate);
  const box = useRef<HTMLDivElement>(null);
  const open = shown && !!result?.available;
  const close = () => setShowUpdateModal(false);
  useDialogFocus(box, open, downloading ? null : close);
  if (!open) return null;
  const percent = progress?.percent ?? 0;
  return (
    <div
      ref={box}
      data-update-modal
      role="dialog"
      aria-modal="true"
      aria-labelledby="update-modal-title"
      tabIndex={-1}
      className="fixed inset-0 z-[45] flex items-center justify-center bg-black/75 p-4 outline-none backdrop-blur-sm"
    >
      <div className="glass-panel w-full max-w-md rounded-2xl border border-teal-500/40 p-6">
        <div className="mb-4 flex items-start justify-between gap-3">
          <div className="flex items-center gap-3">
            <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-teal-500/15">
              <Sparkles size={20} className="animate-pulse text-teal-400" />
            </div>
            <div>
              <h2 id="update-modal-title" className="text-base font-bold text-zinc-100">
                Yeni Güncelleme Mevcut!
              </h2>
              <div className="flex items-center gap-1.5 font-mono text-xs text-zinc-400">
                <span>{result.currentVersion || `v${APP_VERSION}`}</span>
                <ArrowRight size={12} />
                <span className="font-bold text-teal-300">{result.version}</span>
              </div>
            </div>
          </div>
          {!downloading && (
            <button type="button" data-update-close aria-label="Kapat" onClick={close} className="rounded-md p-1 text-zinc-400 hover:bg-zinc-800">
              <X size={16} />
            </button>
          )}
        </div>

        <div className="mb-1.5 text-xs font-semibold text-zinc-300">Sürüm Notları:</div>
        <div className="selectable mb-4 max-h-40 overflow-y-auto rounded-lg border border-zinc-800 bg-zinc-950/60 p-3 text-xs whitespace-pre-wrap text-zinc-300">
          {result.notes || DEFAULT_NOTES}
        </div>

        {downloading && (
          <div data-update-progress className="mb-4">
            <div className="mb-1.5 flex items-center justify-between text-xs text-zinc-300">
              <span className="flex items-center gap-1.5">
                <RefreshCw size={13} className="animate-spin text-teal-400" /> İndiriliyor & Doğrulanıyor...
              </span>
              <span data-update-sizes className="font-mono">
                {updateSizeLine(progress)}
              </span>
            </div>
            <div className="h-2 overflow-hidden rounded-full bg-zinc-800">
              <div
                data-update-bar
                className="h-full rounded-full bg-gradient-to-r from-teal-500 to-emerald-500"
                style={{ width: `${percent}%` }}
              />
            </div>
            <p className="mt-2 text-center text-[11px] text-zinc-500">
              İndirme tamamlandığında uygulama otomatik olarak yeniden başlatılacaktır.
            </p>
          </div>
        )}

        <div className="flex justify-end gap-2">
          {!downloading && (
            <button
              type="button"
              onClick={close}
              className="rounded-xl px-4 py-2 text-sm font-semibold text-zinc-300 hover:bg-zinc-800"
            >
              Daha Sonra
            </button>
          )}
          <button
            type="button"
            onClick={() => void installUpdate()}
            disabled={downloading}
            className="flex items-center gap-2 rounded-xl bg-gradient-to-r from-teal-500 to-emerald-500 px-4 py-2 text-sm font-semibold text-zinc-950 disabled:cursor-not-allowed disabled:opacity-60"
          >
            {downloading ? <LoaderCircle size={16} className="animate-spin" /> : <Download size={16} />}
            {downloading ? 'Yükleniyor...' : 'Şimdi Güncelle'}
          </button>
        </div>
      </div>
    </div>
  );
}
