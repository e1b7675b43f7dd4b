// A checkbox with an optional icon and its label, the whole row clickable.
//
//   <CheckRow checked={thumbnail} onChange={setThumbnail} icon={Image} label="Kapak Resmini Göm" />
import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';

export interface CheckRowProps {
  checked: boolean;
  onChange(checked: boolean): void;
  label: ReactNode;
  icon?: LucideIcon;
  /** Drawn as a bordered card (the settings tab's option cards). */
  card?: boolean;
  disabled?: boolean;
}

export function CheckRow({ checked, onChange, label, icon: Icon, card = false, disabled }: CheckRowProps) {
  return (
    <label
      className={`flex cursor-pointer items-center gap-2 text-sm text-zinc-300 ${
        card ? 'rounded-xl border border-zinc-800 bg-zinc-950/40 px-3 py-2.5 hover:border-teal-500/30' : ''
      }`}
    >
      <input
        type="checkbox"
        checked={checked}
        disabled={disabled}
        onChange={(e) => onChange(e.target.checked)}
        className="h-4 w-4 shrink-0 accent-teal-500"
      />
      {Icon && <Icon size={15} className="shrink-0 text-teal-400" />}
      <span>{label}</span>
    </label>
  );
}
