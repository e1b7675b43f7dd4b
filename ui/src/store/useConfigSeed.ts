// Calls `seed` with the settings when a view is shown with settings loaded, and again each
// time the store's settings are replaced by another object (load, save, reset), so views that
// take their starting values from the settings follow every save.
import { useEffect, useRef } from 'react';
import type { AppConfig } from '../api/types';
import { useAppStore } from './useAppStore';

export function useConfigSeed(seed: (config: AppConfig) => void): void {
  const config = useAppStore((s) => s.config);
  const latest = useRef(seed);
  latest.current = seed;
  useEffect(() => {
    if (config) latest.current(config);
  }, [config]);
}
