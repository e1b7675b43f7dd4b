// The playlist tab: one download for a whole playlist or a range of its entries.
import { useState } from 'react';
import { Download, Folder, Layers, ListVideo } from 'lucide-react';
import type { MediaType } from '../../api/types';
import { BusyButton } from '../../components/BusyButton';
import { CheckRow } from '../../components/CheckRow';
import { ChoiceList, type ChoiceOption } from '../../components/ChoiceList';
import { FolderRow } from '../../components/FolderRow';
import { MediaTypeSwitch } from '../../components/MediaTypeSwitch';
import { Panel, fieldClass } from '../../components/Panel';
import { TabColumn } from '../../components/TabColumn';
import { saveDownloadDir } from '../../downloads/folder';
import { useConfigSeed } from '../../store/useConfigSeed';
import { downloadPlaylist, saveIgnoreErrors } from './playlistDownload';

export const PLAYLIST_QUALITIES: readonly ChoiceOption[] = [
  { value: 'best', label: 'En Yüksek Kalite' },
  { value: '1080p', label: '1080p (Full HD)' },
  { value: '720p', label: '720p (HD)' },
  { value: '480p', label: '480p (SD)' },
];

const MEDIA_LABELS = { video: 'Video (MP4)', audio: 'Ses (MP3 320k)' } as const;

/** A cleared field holds nothing; any other entry is taken as the number it reads as. */
function indexValue(text: string): number | null {
  return text === '' ? null : Number(text);
}

function IndexField({ label, value, placeholder, onChange }: {
  label: string;
  value: number | null;
  placeholder: string;
  onChange(value: number | null): void;
}) {
  return (
    <label className="block">
      <span className="mb-1.5 block text-xs font-medium text-zinc-400">{label}</span>
      <input
        type="number"
        min={1}
        placeholder={placeholder}
        value={value ?? ''}
        onChange={(e) => onChange(indexValue(e.target.value))}
        className={fieldClass(true)}
      />
    </label>
  );
}

export function PlaylistTab() {
  const [address, setAddress] = useState('');
  const [start, setStart] = useState<number | null>(1);
  const [end, setEnd] = useState<number | null>(null);
  const [mediaType, setMediaType] = useState<MediaType>('video');
  const [videoQuality, setVideoQuality] = useState('best');
  const [folder, setFolder] = useState('');
  const [skipErrors, setSkipErrors] = useState(true);
  const [busy, setBusy] = useState(false);

  useConfigSeed((config) => {
    setFolder(config.download_dir);
    setSkipErrors(config.ignore_errors);
  });

  const startDownload = async () => {
    if (busy) return;
    setBusy(true);
    try {
      await downloadPlaylist({ address, start, end, mediaType, videoQuality, folder });
    } finally {
      setBusy(false);
    }
  };

  return (
    <TabColumn view="playlist">
      <Panel title="Oynatma Listesi Bağlantısı" icon={ListVideo}>
        <input
          type="text"
          value={address}
          onChange={(e) => setAddress(e.target.value)}
          placeholder="https://www.youtube.com/playlist?list=PLxxxxxxxxxxxxxxxx"
          spellCheck={false}
          data-field="playlist-address"
          className={fieldClass(true)}
        />
      </Panel>

      <div className="grid gap-4 md:grid-cols-2">
        <Panel title="İndirilecek Video Aralığı" icon={Layers}>
          <div className="grid grid-cols-2 gap-3">
            <IndexField label="Başlangıç Sırası" value={start} placeholder="1" onChange={setStart} />
            <IndexField label="Bitiş Sırası (Opsiyonel)" value={end} placeholder="Tümü" onChange={setEnd} />
          </div>
          <p className="mt-3 text-xs text-zinc-500">Boş bırakırsanız listenin sonuna kadar tüm videolar indirilir.</p>
        </Panel>

        <Panel title="Format ve Kalite">
          <div className="space-y-3">
            <MediaTypeSwitch value={mediaType} onChange={setMediaType} labels={MEDIA_LABELS} />
            {mediaType === 'video' && (
              <ChoiceList value={videoQuality} options={PLAYLIST_QUALITIES} onChange={setVideoQuality} />
            )}
          </div>
        </Panel>
      </div>

      <Panel title="İndirilecek Konum" icon={Folder}>
        <div className="space-y-3">
          <FolderRow
            folder={folder}
            emptyText="Varsayılan Klasör"
            onChosen={(chosen) => {
              setFolder(chosen);
              saveDownloadDir(chosen);
            }}
          />
          <CheckRow
            checked={skipErrors}
            onChange={(checked) => {
              setSkipErrors(checked);
              saveIgnoreErrors(checked);
            }}
            label="Hatalı veya gizli videoları atla, listeyi kesintisiz indirmeye devam et"
          />
        </div>
      </Panel>

      <BusyButton
        busy={busy}
        disabled={address.trim() === ''}
        icon={Download}
        label="Tüm Listeyi İndir"
        busyLabel="Listeyi İşleme Alınıyor..."
        onClick={() => void startDownload()}
        look="gradient"
        wide
      />
    </TabColumn>
  );
}
