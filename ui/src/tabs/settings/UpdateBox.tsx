// The self-update box: a check on request, the start-up option and the update folder.
import { LoaderCircle, Radio, RefreshCw, Sparkles } from 'lucide-react';
import { useState } from 'react';
import { updateServerAddress } from '../../api/backend';
import { CheckRow } from '../../components/CheckRow';
import { Panel } from '../../components/Panel';
import { useAppStore } from '../../store/useAppStore';
import type { SettingsPanelProps } from './CookiesPanel';
import { autoUpdateTicked } from './workingCopy';

export function UpdateBox({ copy, edit }: SettingsPanelProps) {
  const [checking, setChecking] = useState(false);
  const check = async () => {
    setChecking(true);
    try {
      await useAppStore.getState().checkUpdate(true);
    } finally {
      setChecking(false);
    }
  };
  return (
    <Panel
      title="Uygulama Güncellemeleri (Self-Hosted OTA)"
      icon={Sparkles}
      aside={
        <button
          type="button"
          onClick={() => void check()}
          disabled={checking}
          className="flex shrink-0 items-center gap-1.5 rounded-lg border border-teal-500/30 bg-teal-500/10 px-3 py-1.5 text-xs font-semibold text-teal-300 hover:bg-teal-500/20 disabled:cursor-not-allowed disabled:opacity-50"
        >
          {checking ? <LoaderCircle size={13} className="animate-spin" /> : <RefreshCw size={13} />}
          Güncellemeleri Şimdi Kontrol Et
        </button>
      }
    >
      <CheckRow
        label="Uygulama açılırken güncellemeleri otomatik denetle ve kur"
        checked={autoUpdateTicked(copy)}
        onChange={(v) => edit({ auto_update_on_startup: v })}
      />
      <p className="mt-1 ml-6 text-xs leading-relaxed text-zinc-500">
        İşaretlendiğinde yeni bir sürüm çıktığında uygulama açılışında otomatik olarak güncellenir ve yeniden başlatılır.
        Kapalıyken üst kısımda güncelleme bildirimi gösterilir.
      </p>
      <div data-update-server className="mt-3 flex min-w-0 items-center gap-1.5 font-mono text-[11px] text-zinc-500">
        <Radio size={12} className="shrink-0" />
        <span className="truncate">Dağıtım Sunucusu: {updateServerAddress()}</span>
      </div>
    </Panel>
  );
}
