// The self-update: the last check's result, the banner and the dialog, and the install's progress.
import type { StateCreator } from 'zustand';
import { errorText } from '../api/transport';
import type { AppConfig } from '../api/types';
import { updateService, type UpdateCheckResult, type UpdateProgress } from '../update/updateService';
import type { SettingsSlice } from './settingsSlice';
import type { ToastSlice } from './toastSlice';

export type UpdateEffect = 'install' | 'announce' | 'offer' | 'unreachable' | 'up-to-date' | 'nothing';

/**
 * What a check's result leads to. An automatic check installs only for settings that are loaded
 * and allow it (an absent key allows it); settings that never arrived count as "don't install",
 * so the user who turned it off is never updated without asking.
 */
export function updateEffect(result: UpdateCheckResult, manual: boolean, config: AppConfig | null): UpdateEffect {
  if (result.available) {
    if (manual) return 'offer';
    return config !== null && config.auto_update_on_startup !== false ? 'install' : 'announce';
  }
  if (!manual) return 'nothing';
  return result.error !== undefined ? 'unreachable' : 'up-to-date';
}

export interface UpdateSlice {
  updateResult: UpdateCheckResult | null;
  showUpdateModal: boolean;
  showUpdateBanner: boolean;
  updateDownloading: boolean;
  updateProgress: UpdateProgress | null;
  /**
   * Checks for an update. `settingsLoad` is the start-up load of the settings: an automatic
   * check decides only after it has settled.
   */
  checkUpdate(manual?: boolean, settingsLoad?: Promise<unknown>): Promise<void>;
  installUpdate(): Promise<void>;
  setShowUpdateModal(show: boolean): void;
  setShowUpdateBanner(show: boolean): void;
}

export const createUpdateSlice: StateCreator<UpdateSlice & SettingsSlice & ToastSlice, [], [], UpdateSlice> = (set, get) => ({
  updateResult: null,
  showUpdateModal: false,
  showUpdateBanner: false,
  updateDownloading: false,
  updateProgress: null,
  checkUpdate: async (manual = false, settingsLoad) => {
    try {
      const result = await updateService.checkForUpdate();
      if (!manual && result.available && settingsLoad) await settingsLoad.catch(() => undefined);
      // A new result replaces the old one, so a check that finds nothing hides banner and dialog.
      set({ updateResult: result, showUpdateModal: false, showUpdateBanner: false });
      switch (updateEffect(result, manual, get().config)) {
        case 'install':
          set({ showUpdateModal: true });
          await get().installUpdate();
          break;
        case 'announce':
          set({ showUpdateBanner: true });
          get().addToast('info', `Yeni sürüm (${result.version}) mevcut! Güncellemek için tıklayın.`);
          break;
        case 'offer':
          set({ showUpdateModal: true });
          break;
        case 'unreachable':
          get().addToast('warn', 'Güncelleme sunucusuna şu anda erişilemiyor.');
          break;
        case 'up-to-date':
          get().addToast('success', 'Tebrikler, en güncel sürümü kullanıyorsunuz.');
          break;
        case 'nothing':
          break;
      }
    } catch (err) {
      if (manual) get().addToast('warn', `Güncelleme kontrolü yapılamadı: ${errorText(err)}`);
    }
  },
  installUpdate: async () => {
    const { updateResult, updateDownloading } = get();
    const update = updateResult?.update;
    if (!update || updateDownloading) return;
    set({ updateDownloading: true, updateProgress: null });
    try {
      // On success the program ends and starts again as the new version.
      await updateService.installUpdate(update, (progress) => set({ updateProgress: progress }));
    } catch (err) {
      set({ updateDownloading: false });
      get().addToast('error', `Güncelleme yüklenirken hata oluştu: ${errorText(err)}`);
    }
  },
  setShowUpdateModal: (show) => set({ showUpdateModal: show }),
  setShowUpdateBanner: (show) => set({ showUpdateBanner: show }),
});
