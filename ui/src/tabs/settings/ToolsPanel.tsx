// The three tools with their state and install buttons, and the progress of an install.
import { AlertTriangle, CheckCircle2, Cpu, Download, HardDrive, LoaderCircle, RefreshCw } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { backendApi } from '../../api/backend';
import { errorText } from '../../api/transport';
import type { DepProgressPayload } from '../../api/types';
import { Panel } from '../../components/Panel';
import { useAppStore } from '../../store/useAppStore';
import { toolCards, type ToolKey } from './workingCopy';

const INSTALLERS: Record<ToolKey, () => Promise<string>> = {
  ytdlp: backendApi.installYtdlp,
  ffmpeg: backendApi.installFfmpeg,
  deno: backendApi.installDeno,
};

/** "dep-install-progress" while the view is shown; a subscription still being set up when the
 *  view goes is ended once it is ready, and what arrives meanwhile is dropped. */
function useInstallProgress(onProgress: (p: DepProgressPayload) => void) {
  const latest = useRef(onProgress);
  latest.current = onProgress;
  useEffect(() => {
    let active = true;
    let unlisten: (() => void) | null = null;
    backendApi
      .onDepInstallProgress((p) => {
        if (active) latest.current(p);
      })
      .then(
        (end) => (active ? (unlisten = end) : end()),
        (err) => console.error('Kurulum ilerlemesi dinlenemedi:', err),
      );
    return () => {
      active = false;
      unlisten?.();
    };
  }, []);
}

export function ToolsPanel() {
  const dependencies = useAppStore((s) => s.dependencies);
  const refreshDependencies = useAppStore((s) => s.refreshDependencies);
  const [installing, setInstalling] = useState<ToolKey | null>(null);
  const [progress, setProgress] = useState<DepProgressPayload | null>(null);
  // One install at a time: the ref closes the gap before the disabled buttons are drawn.
  const busy = useRef(false);
  const shown = useRef(true);
  useEffect(() => () => void (shown.current = false), []);

  useInstallProgress(setProgress);

  const install = async (key: ToolKey) => {
    if (busy.current) return;
    busy.current = true;
    setInstalling(key);
    setProgress(null);
    const { addToast } = useAppStore.getState();
    try {
      await INSTALLERS[key]();
      addToast('success', `${key} kurulumu tamamlandı!`);
      await refreshDependencies();
    } catch (err) {
      addToast('error', `Kurulum başarısız: ${errorText(err)}`);
    } finally {
      busy.current = false;
      if (shown.current) {
        setInstalling(null);
        setProgress(null);
      }
    }
  };

  return (
    <Panel
      title="Çekirdek Motorlar ve Bağımlılıklar"
      icon={Cpu}
      aside={
        <button
          type="button"
          onClick={() => void refreshDependencies()}
          className="flex items-center gap-1 text-xs font-medium text-teal-400 hover:text-teal-300"
        >
          <RefreshCw size={13} /> Yenile
        </button>
      }
    >
      {progress && (
        <div data-install-progress className="mb-4 rounded-xl border border-teal-500/30 bg-teal-500/5 p-3">
          <div className="mb-2 flex items-center justify-between gap-3 text-xs">
            <span className="min-w-0 truncate text-zinc-300">{progress.message}</span>
            <span className="shrink-0 font-mono font-semibold text-teal-400">%{progress.percent}</span>
          </div>
          <div className="h-1.5 overflow-hidden rounded-full bg-zinc-800">
            <div
              className="h-full rounded-full bg-teal-500 transition-[width]"
              style={{ width: `${Math.min(100, Math.max(0, progress.percent))}%` }}
            />
          </div>
        </div>
      )}
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        {toolCards(dependencies).map((card) => (
          <div key={card.key} data-tool={card.key} className="rounded-xl border border-zinc-800 bg-zinc-950/40 p-3">
            <div className="mb-1 flex items-center justify-between gap-2">
              <span className="text-sm font-semibold text-zinc-100">{card.title}</span>
              {card.installed ? (
                <span className="flex items-center gap-1 text-[11px] font-medium text-emerald-400">
                  <CheckCircle2 size={12} /> Hazır
                </span>
              ) : card.missingBadge === 'Eksik' ? (
                <span className="flex items-center gap-1 text-[11px] font-medium text-amber-400">
                  <AlertTriangle size={12} /> Eksik
                </span>
              ) : (
                <span className="text-[11px] font-medium text-zinc-500">Opsiyonel</span>
              )}
            </div>
            <div data-version className="mb-3 truncate font-mono text-[11px] text-zinc-500" title={card.versionLine}>
              {card.versionLine}
            </div>
            <button
              type="button"
              onClick={() => void install(card.key)}
              disabled={installing !== null}
              className={`flex w-full items-center justify-center gap-1.5 rounded-lg px-3 py-1.5 text-xs font-semibold disabled:cursor-not-allowed disabled:opacity-50 ${
                card.look === 'accent'
                  ? 'bg-teal-500 text-zinc-950 hover:bg-teal-400'
                  : 'bg-zinc-800 text-zinc-200 hover:bg-zinc-700'
              }`}
            >
              {installing === card.key ? <LoaderCircle size={13} className="animate-spin" /> : <Download size={13} />}
              {card.button}
            </button>
          </div>
        ))}
      </div>
      {dependencies?.bin_dir && (
        <div className="mt-3 flex min-w-0 items-center gap-1.5 font-mono text-[11px] text-zinc-500">
          <HardDrive size={12} className="shrink-0" />
          <span className="truncate" title={dependencies.bin_dir}>
            Motor Konumu: {dependencies.bin_dir}
          </span>
        </div>
      )}
    </Panel>
  );
}
