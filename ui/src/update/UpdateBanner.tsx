// The strip under the title bar that announces an update found by the start-up check.
import { ArrowRight, Sparkles, X } from 'lucide-react';
import { useAppStore } from '../store/useAppStore';

export function UpdateBanner() {
  const result = useAppStore((s) => s.updateResult);
  const shown = useAppStore((s) => s.showUpdateBanner);
  const setShowUpdateBanner = useAppStore((s) => s.setShowUpdateBanner);
  const setShowUpdateModal = useAppStore((s) => s.setShowUpdateModal);
  if (!shown || !result?.available) return null;
  const open = () => {
    setShowUpdateBanner(false);
    setShowUpdateModal(true);
  };
  return (
    <div
      data-update-banner
      className="flex shrink-0 items-center justify-between gap-3 border-b border-teal-500/40 bg-gradient-to-r from-teal-950 via-zinc-900 to-teal-950 px-4 py-2 text-xs text-zinc-200"
    >
      <div className="flex min-w-0 items-center gap-2">
        <Sparkles size={15} className="shrink-0 animate-pulse text-teal-400" />
        <span className="min-w-0">
          Yeni sürüm (<span className="font-mono font-bold text-teal-300">{result.version}</span>) yayınlandı! Sürüm
          notlarını inceleyin ve tek tıkla güncelleyin.
        </span>
      </div>
      <div className="flex shrink-0 items-center gap-2">
        <button
          type="button"
          onClick={open}
          className="flex items-center gap-1 rounded-md bg-teal-500 px-3 py-1 font-bold text-zinc-950 hover:bg-teal-400"
        >
          Güncelle
          <ArrowRight size={13} />
        </button>
        <button
          type="button"
          title="Bildirimi Kapat"
          onClick={() => setShowUpdateBanner(false)}
          className="rounded-md p-1 text-zinc-400 hover:bg-zinc-800 hover:text-zinc-100"
        >
          <X size={14} />
        </button>
      </div>
    </div>
  );
}
