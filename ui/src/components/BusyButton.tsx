// A button that shows a spinner and its busy text while its work runs, and is disabled then.
//
//   <BusyButton busy={busy} disabled={blank} icon={Download} label="İndirmeyi Başlat"
//               busyLabel="İndirme Başlatılıyor..." onClick={start} look="gradient" wide />
import { LoaderCircle, type LucideIcon } from 'lucide-react';

export type ButtonLook = 'accent' | 'gradient' | 'live' | 'stop' | 'neutral';

const LOOKS: Record<ButtonLook, string> = {
  accent: 'bg-teal-500 text-zinc-950 hover:bg-teal-400',
  gradient: 'bg-gradient-to-r from-teal-500 to-emerald-500 text-zinc-950 shadow-lg shadow-teal-500/20 hover:from-teal-400 hover:to-emerald-400',
  live: 'bg-gradient-to-r from-rose-500 to-amber-500 text-white hover:from-rose-400 hover:to-amber-400',
  stop: 'bg-rose-600 text-white hover:bg-rose-500',
  neutral: 'bg-zinc-800 text-zinc-200 hover:bg-zinc-700',
};

export interface BusyButtonProps {
  busy: boolean;
  label: string;
  busyLabel: string;
  onClick(): void;
  icon?: LucideIcon;
  disabled?: boolean;
  look?: ButtonLook;
  /** Full width and taller: the start buttons under a tab's panels. */
  wide?: boolean;
  title?: string;
}

export function BusyButton({ busy, label, busyLabel, onClick, icon: Icon, disabled, look = 'accent', wide, title }: BusyButtonProps) {
  return (
    <button
      type="button"
      title={title}
      onClick={onClick}
      disabled={busy || disabled}
      aria-busy={busy}
      className={`flex shrink-0 items-center justify-center gap-2 rounded-xl font-semibold transition-colors disabled:cursor-not-allowed disabled:opacity-50 ${
        wide ? 'w-full py-3.5 text-base' : 'px-4 py-2 text-sm'
      } ${LOOKS[look]}`}
    >
      {busy ? <LoaderCircle size={wide ? 18 : 16} className="animate-spin" /> : Icon && <Icon size={wide ? 18 : 16} />}
      {busy ? busyLabel : label}
    </button>
  );
}
