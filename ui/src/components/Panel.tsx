// A translucent panel of a tab, with an optional heading row.
//
//   <Panel title="Kayıt Konumu" icon={Folder} aside={<button>…</button>}>…</Panel>
import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';

export interface PanelProps {
  title?: ReactNode;
  icon?: LucideIcon;
  /** Drawn at the right of the heading row. */
  aside?: ReactNode;
  className?: string;
  children?: ReactNode;
}

export function Panel({ title, icon: Icon, aside, className = '', children }: PanelProps) {
  return (
    <section className={`glass-panel rounded-2xl p-5 ${className}`}>
      {(title !== undefined || aside !== undefined) && (
        <div className="mb-3 flex items-center justify-between gap-3">
          <h3 className="flex min-w-0 items-center gap-2 text-sm font-semibold text-zinc-200">
            {Icon && <Icon size={16} className="shrink-0 text-teal-400" />}
            {title}
          </h3>
          {aside}
        </div>
      )}
      {children}
    </section>
  );
}

/** A small grey label over a control. */
export function FieldLabel({ children, htmlFor }: { children: ReactNode; htmlFor?: string }) {
  return (
    <label htmlFor={htmlFor} className="mb-1.5 block text-xs font-medium text-zinc-400">
      {children}
    </label>
  );
}

/** The class of the page's one-line text fields; `mono` for addresses, times and paths. */
export function fieldClass(mono = false): string {
  return `w-full rounded-lg border border-zinc-800 bg-zinc-950/70 px-3 py-2 text-sm text-zinc-100 placeholder:text-zinc-600 outline-none focus:border-teal-500/60 ${mono ? 'font-mono' : ''}`;
}
