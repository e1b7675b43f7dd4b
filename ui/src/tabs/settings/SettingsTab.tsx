// The settings tab: the tools, the settings' working copy with its save, diagnostics, updates.
import { Save } from 'lucide-react';
import { useReducer } from 'react';
import type { AppConfig } from '../../api/types';
import { TabColumn } from '../../components/TabColumn';
import { useAppStore } from '../../store/useAppStore';
import { useConfigSeed } from '../../store/useConfigSeed';
import { CookiesPanel } from './CookiesPanel';
import { DiagnosticsPanel } from './DiagnosticsPanel';
import { GeneralPanel } from './GeneralPanel';
import { ToolsPanel } from './ToolsPanel';
import { UpdateBox } from './UpdateBox';
import { workingCopyReducer } from './workingCopy';

export function SettingsTab() {
  const [copy, dispatch] = useReducer(workingCopyReducer, null, () => {
    const config = useAppStore.getState().config;
    return config && { ...config };
  });
  useConfigSeed((config) => dispatch({ kind: 'seed', config }));
  // Shows nothing until the settings have arrived.
  if (!copy) return null;
  const edit = (patch: Partial<AppConfig>) => dispatch({ kind: 'edit', patch });
  const save = () => void useAppStore.getState().updateConfig({ ...copy });
  return (
    <TabColumn view="settings">
      <ToolsPanel />
      <CookiesPanel copy={copy} edit={edit} />
      <GeneralPanel copy={copy} edit={edit} />
      <DiagnosticsPanel />
      <UpdateBox copy={copy} edit={edit} />
      <div className="flex justify-end">
        <button
          type="button"
          onClick={save}
          className="flex items-center gap-2 rounded-xl bg-teal-500 px-5 py-2.5 text-sm font-semibold text-zinc-950 hover:bg-teal-400"
        >
          <Save size={16} /> Ayarları Kaydet
        </button>
      </div>
    </TabColumn>
  );
}
