// Where yt-dlp takes cookies from: nowhere, a browser, or a cookies.txt file.
import { Cookie } from 'lucide-react';
import { backendApi } from '../../api/backend';
import { errorText } from '../../api/transport';
import type { AppConfig, CookiesMode } from '../../api/types';
import { ChoiceList } from '../../components/ChoiceList';
import { FieldLabel, Panel, fieldClass } from '../../components/Panel';
import { useAppStore } from '../../store/useAppStore';

// One card per mode, in this order. A mode the page does not know (a settings file edited by
// hand) checks no card and is saved back as it is.
const MODE_LABELS = {
  none: 'Kullanma (Varsayılan)',
  browser: 'Tarayıcıdan Çek',
  file: 'cookies.txt Dosyası',
} as const satisfies Record<CookiesMode, string>;
const MODES = (Object.keys(MODE_LABELS) as CookiesMode[]).map((value) => ({ value, label: MODE_LABELS[value] }));

const BROWSERS = [
  { value: 'chrome', label: 'Google Chrome' },
  { value: 'brave', label: 'Brave' },
  { value: 'edge', label: 'Microsoft Edge' },
  { value: 'firefox', label: 'Mozilla Firefox' },
  { value: 'opera', label: 'Opera' },
  { value: 'vivaldi', label: 'Vivaldi' },
] as const;

export interface SettingsPanelProps {
  copy: AppConfig;
  edit(patch: Partial<AppConfig>): void;
}

export function CookiesPanel({ copy, edit }: SettingsPanelProps) {
  const pickFile = async () => {
    try {
      const path = await backendApi.selectCookieFile();
      if (path) edit({ cookies_path: path });
    } catch (err) {
      useAppStore.getState().addToast('error', `Dosya seçilemedi: ${errorText(err)}`);
    }
  };
  return (
    <Panel title="Çerezler (Cookies) & Bot Koruması Aşımı" icon={Cookie}>
      <div className="grid grid-cols-1 gap-2 sm:grid-cols-3" role="radiogroup">
        {MODES.map((mode) => {
          const chosen = copy.cookies_mode === mode.value;
          return (
            <label
              key={mode.value}
              className={`flex cursor-pointer items-center gap-2 rounded-xl border px-3 py-2.5 text-sm ${
                chosen ? 'border-teal-500/60 bg-teal-500/10 text-teal-200' : 'border-zinc-800 bg-zinc-950/40 text-zinc-300'
              }`}
            >
              <input
                type="radio"
                name="cookies_mode"
                value={mode.value}
                checked={chosen}
                onChange={() => edit({ cookies_mode: mode.value })}
                className="accent-teal-500"
              />
              {mode.label}
            </label>
          );
        })}
      </div>
      {copy.cookies_mode === 'browser' && (
        <div className="mt-3">
          <ChoiceList
            label="Hedef Tarayıcı"
            value={copy.cookies_browser}
            options={BROWSERS}
            onChange={(value) => edit({ cookies_browser: value })}
          />
        </div>
      )}
      {copy.cookies_mode === 'file' && (
        <div className="mt-3">
          <FieldLabel>Seçilen cookies.txt Dosyası</FieldLabel>
          <div className="flex items-center gap-2">
            <input
              readOnly
              value={copy.cookies_path}
              placeholder="cookies.txt seçilmedi"
              className={fieldClass(true)}
            />
            <button
              type="button"
              onClick={() => void pickFile()}
              className="shrink-0 rounded-lg border border-teal-500/30 bg-teal-500/10 px-3 py-2 text-xs font-semibold text-teal-300 hover:bg-teal-500/20"
            >
              Dosya Seç
            </button>
          </div>
        </div>
      )}
    </Panel>
  );
}
