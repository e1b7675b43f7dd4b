// The toasts: at most four on screen, each removed 4500 ms after it was made.
import type { StateCreator } from 'zustand';

export type ToastType = 'success' | 'warn' | 'error' | 'info';

export interface Toast {
  id: string;
  type: ToastType;
  message: string;
}

export const TOAST_LIFETIME_MS = 4500;
const TOASTS_KEPT = 3; // plus the new one: four on screen at most

export interface ToastSlice {
  toasts: Toast[];
  addToast(type: ToastType, message: string): void;
  removeToast(id: string): void;
}

function toastId(): string {
  return `${Date.now()}-${Math.random().toString(36).substring(2, 7)}`;
}

export const createToastSlice: StateCreator<ToastSlice> = (set, get) => ({
  toasts: [],
  addToast: (type, message) => {
    const id = toastId();
    set((s) => ({ toasts: [...s.toasts.slice(-TOASTS_KEPT), { id, type, message }] }));
    setTimeout(() => get().removeToast(id), TOAST_LIFETIME_MS);
  },
  removeToast: (id) =>
    set((s) => (s.toasts.some((t) => t.id === id) ? { toasts: s.toasts.filter((t) => t.id !== id) } : s)),
});
