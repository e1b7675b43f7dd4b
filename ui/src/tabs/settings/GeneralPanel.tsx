// The download preferences: folder, rate limit, proxy, the embedding marks, fragments.
import { Captions, FileText, Image, Layers, Settings, ShieldCheck } from 'lucide-react';
import { CheckRow } from '../../components/CheckRow';
import { FolderRow } from '../../components/FolderRow';
import { FieldLabel, Panel, fieldClass } from '../../components/Panel';
import type { SettingsPanelProps } from './CookiesPanel';
import { fragmentsFromSlider } from './workingCopy';

export function GeneralPanel({ copy, edit }: SettingsPanelProps) {
  return (
    <Panel title="Genel İndirme Tercihleri" icon={Settings}>
      <div className="flex flex-col gap-4">
        <div>
          <FieldLabel>Varsayılan İndirme Klasörü</FieldLabel>
          <FolderRow
            folder={copy.download_dir}
            emptyText=""
            buttonLabel="Gözat"
            onChosen={(folder) => edit({ download_dir: folder })}
          />
        </div>
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
          <div>
            <FieldLabel htmlFor="speed_limit">Hız Sınırı (Opsiyonel, örn: 5M, 500K)</FieldLabel>
            <input
              id="speed_limit"
              value={copy.speed_limit}
              placeholder="Limitsiz"
              onChange={(e) => edit({ speed_limit: e.target.value })}
              className={fieldClass(true)}
            />
          </div>
          <div>
            <FieldLabel htmlFor="proxy">Proxy (Opsiyonel, örn: socks5://127.0.0.1:1080)</FieldLabel>
            <input
              id="proxy"
              value={copy.proxy}
              placeholder="Doğrudan Bağlantı"
              onChange={(e) => edit({ proxy: e.target.value })}
              className={fieldClass(true)}
            />
          </div>
        </div>
        <div className="grid grid-cols-1 gap-2 sm:grid-cols-2">
          <CheckRow
            card
            icon={Image}
            label="Kapak Resmini Dosyaya Göm (Thumbnail)"
            checked={copy.embed_thumbnail}
            onChange={(v) => edit({ embed_thumbnail: v })}
          />
          <CheckRow
            card
            icon={FileText}
            label="ID3 & Medya Etiketlerini Ekle"
            checked={copy.add_metadata}
            onChange={(v) => edit({ add_metadata: v })}
          />
          <CheckRow
            card
            icon={Captions}
            label={`Altyazıları Otomatik Göm (${copy.subtitle_lang})`}
            checked={copy.embed_subtitles}
            onChange={(v) => edit({ embed_subtitles: v })}
          />
          <CheckRow
            card
            icon={ShieldCheck}
            label="SponsorBlock (Reklam & Girişleri Kes)"
            checked={copy.sponsorblock_remove}
            onChange={(v) => edit({ sponsorblock_remove: v })}
          />
        </div>
        <div className="grid grid-cols-1 items-center gap-3 sm:grid-cols-2">
          <div>
            <label htmlFor="concurrent_fragments" className="mb-1.5 flex items-center gap-1.5 text-xs font-medium text-zinc-400">
              <Layers size={13} className="text-teal-400" />
              Eşzamanlı Parça İndirme (Fragment): {copy.concurrent_fragments}
            </label>
            <input
              id="concurrent_fragments"
              type="range"
              min={1}
              max={16}
              step={1}
              value={copy.concurrent_fragments}
              onChange={(e) => edit({ concurrent_fragments: fragmentsFromSlider(e.target.value) })}
              className="w-full accent-teal-500"
            />
          </div>
          <CheckRow
            card
            label="Playlist Hatalarını Yoksay ve Devam Et (-i)"
            checked={copy.ignore_errors}
            onChange={(v) => edit({ ignore_errors: v })}
          />
        </div>
      </div>
    </Panel>
  );
}
