// Keeps the keyboard inside an open dialog that covers the page: the dialog takes the focus
// when it opens, Tab and Shift+Tab walk only its own controls (never the title bar behind it),
// focus that leaves it (a click on its backdrop, a control that turns disabled) comes back, and
// Escape calls `onEscape` (null: the dialog cannot be closed now, Escape does nothing). When the
// dialog closes, the focus returns to where it was before.
//
//   const box = useRef<HTMLDivElement>(null);   // the dialog's outer element, tabIndex={-1}
//   useDialogFocus(box, open, installing ? null : close);
import { type RefObject, useEffect, useRef } from 'react';

const FOCUSABLE =
  'button:not([disabled]), a[href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function controls(box: HTMLElement): HTMLElement[] {
  return [...box.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((e) => e.getClientRects().length > 0);
}

// The last control is the dialog's main action ("Şimdi Güncelle"); without any, the box itself.
function focusInside(box: HTMLElement) {
  const all = controls(box);
  (all[all.length - 1] ?? box).focus();
}

export function useDialogFocus(box: RefObject<HTMLElement | null>, open: boolean, onEscape: (() => void) | null) {
  const escape = useRef(onEscape);
  escape.current = onEscape;

  useEffect(() => {
    const dialog = box.current;
    if (!open || !dialog) return;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    focusInside(dialog);

    const onFocusIn = (e: FocusEvent) => {
      if (!(e.target instanceof Node) || !dialog.contains(e.target)) focusInside(dialog);
    };
    const onKeyDown = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        e.stopPropagation();
        escape.current?.();
        return;
      }
      if (e.key !== 'Tab') return;
      e.preventDefault();
      const all = controls(dialog);
      if (all.length === 0) {
        dialog.focus();
        return;
      }
      const at = all.indexOf(document.activeElement as HTMLElement);
      const next = at < 0 ? (e.shiftKey ? all.length - 1 : 0) : (at + (e.shiftKey ? -1 : 1) + all.length) % all.length;
      all[next].focus();
    };
    document.addEventListener('focusin', onFocusIn);
    document.addEventListener('keydown', onKeyDown, true);
    return () => {
      document.removeEventListener('focusin', onFocusIn);
      document.removeEventListener('keydown', onKeyDown, true);
      if (before && before.isConnected) before.focus();
    };
  }, [box, open]);

  // A control that turns disabled (the main button while installing) drops the focus to the
  // page's body: take it back.
  useEffect(() => {
    const dialog = box.current;
    if (open && dialog && !dialog.contains(document.activeElement)) focusInside(dialog);
  });
}
