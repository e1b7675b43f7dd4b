// The settings tab edits a copy of the settings; nothing is stored before "Ayarları Kaydet".
// Any replacement of the store's settings (load, save, reset, the title bar's theme switch)
// seeds the copy afresh, dropping unsaved edits.
import type { AppConfig, DependencyStatus } from '../../api/types';

export type WorkingCopyAction = { kind: 'seed'; config: AppConfig } | { kind: 'edit'; patch: Partial<AppConfig> };

export function workingCopyReducer(copy: AppConfig | null, action: WorkingCopyAction): AppConfig | null {
  switch (action.kind) {
    case 'seed':
      return { ...action.config };
    case 'edit':
      return copy && { ...copy, ...action.patch };
  }
}

/** The check box of the update box: an absent key counts as ticked. */
export function autoUpdateTicked(copy: AppConfig): boolean {
  return copy.auto_update_on_startup !== false;
}

/** The fragment slider's value as stored: a whole number from 1 to 16. */
export function fragmentsFromSlider(value: string): number {
  const n = Math.round(Number(value));
  return Number.isFinite(n) ? Math.min(16, Math.max(1, n)) : 1;
}

export type ToolKey = 'ytdlp' | 'ffmpeg' | 'deno';

export interface ToolCard {
  key: ToolKey;
  title: string;
  installed: boolean;
  /** The badge when the tool is missing: amber "Eksik" for the needed tools, grey "Opsiyonel" for deno. */
  missingBadge: 'Eksik' | 'Opsiyonel';
  versionLine: string;
  button: string;
  look: 'accent' | 'neutral';
}

export function toolCards(deps: DependencyStatus | null): ToolCard[] {
  const version = (v: string | null | undefined) => v || 'Yüklü değil';
  const ytdlp = deps?.ytdlp_installed === true;
  const ffmpeg = deps?.ffmpeg_installed === true;
  const deno = deps?.deno_installed === true;
  return [
    {
      key: 'ytdlp', title: 'yt-dlp', installed: ytdlp, missingBadge: 'Eksik',
      versionLine: version(deps?.ytdlp_version), button: ytdlp ? 'Güncelle' : 'Otomatik Kur', look: 'accent',
    },
    {
      key: 'ffmpeg', title: 'ffmpeg', installed: ffmpeg, missingBadge: 'Eksik',
      versionLine: version(deps?.ffmpeg_version), button: ffmpeg ? 'Yeniden Kur' : 'Otomatik Kur', look: 'accent',
    },
    {
      key: 'deno', title: 'deno (PO Token)', installed: deno, missingBadge: 'Opsiyonel',
      versionLine: version(deps?.deno_version), button: deno ? 'Güncelle' : 'Kur', look: 'neutral',
    },
  ];
}
