// The settings as last loaded, saved or reset, and the last tool check.
import type { StateCreator } from 'zustand';
import { backendApi } from '../api/backend';
import { errorText } from '../api/transport';
import type { AppConfig, DependencyStatus } from '../api/types';
import { applyThemeClass } from './theme';
import type { ToastSlice } from './toastSlice';

export interface SettingsSlice {
  config: AppConfig | null;
  dependencies: DependencyStatus | null;
  loadConfig(): Promise<void>;
  updateConfig(config: AppConfig): Promise<void>;
  resetConfigToDefaults(): Promise<void>;
  refreshDependencies(): Promise<void>;
}

export const createSettingsSlice: StateCreator<SettingsSlice & ToastSlice, [], [], SettingsSlice> = (set, get) => ({
  config: null,
  dependencies: null,
  loadConfig: async () => {
    try {
      const config = await backendApi.getConfig();
      set({ config });
      applyThemeClass(config.theme);
    } catch (err) {
      console.error('Config yüklenemedi:', err);
    }
  },
  updateConfig: async (config) => {
    try {
      await backendApi.updateConfig(config);
      set({ config });
      applyThemeClass(config.theme);
      get().addToast('success', 'Ayarlar kaydedildi');
    } catch (err) {
      get().addToast('error', `Ayarlar kaydedilemedi: ${errorText(err)}`);
    }
  },
  resetConfigToDefaults: async () => {
    try {
      const config = await backendApi.resetConfigToDefaults();
      set({ config });
      applyThemeClass(config.theme);
      get().addToast('info', 'Tüm ayarlar varsayılana sıfırlandı');
    } catch (err) {
      get().addToast('error', `Ayarlar sıfırlanamadı: ${errorText(err)}`);
    }
  },
  refreshDependencies: async () => {
    try {
      set({ dependencies: await backendApi.checkDependencies() });
    } catch (err) {
      console.error('Bağımlılıklar denetlenemedi:', err);
    }
  },
});
