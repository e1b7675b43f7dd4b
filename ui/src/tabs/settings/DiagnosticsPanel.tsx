// The log folder, the diagnostics report to the clipboard, and the reset to the defaults.
import { FileText, FolderOpen, RotateCcw, Terminal } from 'lucide-react';
import { useState } from 'react';
import { backendApi } from '../../api/backend';
import { errorText } from '../../api/transport';
import { BusyButton } from '../../components/BusyButton';
import { Panel } from '../../components/Panel';
import { useAppStore } from '../../store/useAppStore';

const RESET_QUESTION = 'Tüm ayarları varsayılan fabrika değerlerine sıfırlamak istediğinizden emin misiniz?';

async function openLogFolder() {
  const { addToast } = useAppStore.getState();
  try {
    await backendApi.openLogFolder();
    addToast('info', 'Log klasörü açıldı');
  } catch (err) {
    addToast('error', `Log klasörü açılamadı: ${errorText(err)}`);
  }
}

export function DiagnosticsPanel() {
  const [reportBusy, setReportBusy] = useState(false);

  const copyReport = async () => {
    setReportBusy(true);
    const { addToast } = useAppStore.getState();
    try {
      const report = await backendApi.getDiagnosticReport();
      await navigator.clipboard.writeText(report);
      addToast('success', 'Sistem teşhis raporu panoya kopyalandı!');
    } catch (err) {
      addToast('error', `Rapor alınamadı: ${errorText(err)}`);
    } finally {
      setReportBusy(false);
    }
  };

  // The working copy follows the reset through the store's new settings.
  const reset = () => {
    if (window.confirm(RESET_QUESTION)) void useAppStore.getState().resetConfigToDefaults();
  };

  return (
    <Panel title="Sistem Tanılama, Loglar & Dayanıklılık" icon={Terminal}>
      <p className="mb-3 text-xs leading-relaxed text-zinc-400">
        Uygulama arka planda boyut sınırlamalı (otomatik rotasyonlu) temiz hata ve telemetri logları tutar. Bir sorun
        yaşandığında teşhis raporunu tek tıkla kopyalayabilir veya log klasörüne erişebilirsiniz.
      </p>
      <div className="flex flex-wrap items-center gap-2">
        <button
          type="button"
          onClick={() => void openLogFolder()}
          className="flex items-center gap-2 rounded-xl bg-zinc-800 px-4 py-2 text-sm font-semibold text-zinc-200 hover:bg-zinc-700"
        >
          <FolderOpen size={16} /> Log Klasörünü Aç
        </button>
        <BusyButton
          busy={reportBusy}
          icon={FileText}
          label="Tanılama Raporunu Kopyala"
          busyLabel="Tanılama Raporunu Kopyala"
          look="neutral"
          onClick={() => void copyReport()}
        />
        <button
          type="button"
          onClick={reset}
          className="ml-auto flex items-center gap-2 rounded-xl border border-rose-500/30 bg-rose-500/10 px-4 py-2 text-sm font-semibold text-rose-300 hover:bg-rose-500/20"
        >
          <RotateCcw size={16} /> Varsayılan Ayarlara Sıfırla
        </button>
      </div>
    </Panel>
  );
}
