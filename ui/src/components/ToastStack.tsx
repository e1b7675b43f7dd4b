import { CircleAlert, CircleCheck, Info, TriangleAlert, X, type LucideIcon } from 'lucide-react';
import { useAppStore } from '../store/useAppStore';

type ToastKind = 'success' | 'warn' | 'error' | 'info';

const LOOKS: Record<ToastKind, { icon: LucideIcon; border: string; colour: string }> = {
  success: { icon: CircleCheck, border: 'border-emerald-500/40', colour: 'text-emerald-400' },
  warn: { icon: TriangleAlert, border: 'border-amber-500/40', colour: 'text-amber-400' },
  error: { icon: CircleAlert, border: 'border-rose-500/40', colour: 'text-rose-400' },
  info: { icon: Info, border: 'border-teal-500/40', colour: 'text-teal-400' },
};

/** How a toast is drawn: its own type when known, "info" for any other value. */
export function toastKind(type: string): ToastKind {
  return Object.hasOwn(LOOKS, type) ? (type as ToastKind) : 'info';
}

export function ToastStack() {
  const toasts = useAppStore((s) => s.toasts);
  const removeToast = useAppStore((s) => s.removeToast);
  if (toasts.length === 0) return null;
  return (
    <div className="pointer-events-none fixed right-4 bottom-4 z-50 flex w-full max-w-sm flex-col gap-2">
      {toasts.map((toast) => {
        const kind = toastKind(toast.type);
        const look = LOOKS[kind];
        const Icon = look.icon;
        return (
          <div
            key={toast.id}
            role="status"
            data-toast={kind}
            className={`pointer-events-auto flex items-start gap-2.5 rounded-lg border bg-zinc-900/95 px-3 py-2.5 shadow-lg shadow-black/40 backdrop-blur ${look.border}`}
          >
            <Icon size={18} className={`mt-px shrink-0 ${look.colour}`} />
            <p className="min-w-0 flex-1 text-sm break-words text-zinc-200">{toast.message}</p>
            <button
              type="button"
              onClick={() => removeToast(toast.id)}
              className="shrink-0 rounded p-0.5 text-zinc-500 hover:bg-zinc-800 hover:text-zinc-200"
              aria-label="Kapat"
            >
              <X size={14} />
            </button>
          </div>
        );
      })}
    </div>
  );
}
