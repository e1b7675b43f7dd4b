import {
  Captions,
  ClipboardPaste,
  Download,
  Folder,
  Image as ImageIcon,
  LoaderCircle,
  Scissors,
  ShieldCheck,
  SlidersHorizontal,
  Sparkles,
  Zap,
} from 'lucide-react';
import { useMemo, useState } from 'react';
import type { MediaMetadata } from '../../api/types';
import { backendApi } from '../../api/backend';
import { BusyButton } from '../../components/BusyButton';
import { CheckRow } from '../../components/CheckRow';
import { ChoiceList } from '../../components/ChoiceList';
import { FolderRow } from '../../components/FolderRow';
import { MediaTypeSwitch } from '../../components/MediaTypeSwitch';
import { TabColumn } from '../../components/TabColumn';
import { FieldLabel, Panel, fieldClass } from '../../components/Panel';
import { saveDownloadDir } from '../../downloads/folder';
import { makeDownloadId } from '../../downloads/ids';
import { reportOutcome, runDownload } from '../../downloads/runDownload';
import { downloadSeed } from '../../downloads/seed';
import { useConfigSeed } from '../../store/useConfigSeed';
import { useAppStore } from '../../store/useAppStore';
import { DetailsCard } from './DetailsCard';
import { createDetailsFetch, readClipboardAddress } from './detailsFetch';
import {
  AUDIO_FORMATS,
  BITRATES,
  INITIAL_FORM,
  VIDEO_QUALITIES,
  buildSingleRequest,
  progressMessage,
  seededFromConfig,
  type SingleForm,
} from './singleForm';

const MEDIA_LABELS = { video: 'Video (MP4)', audio: 'Sadece Ses' } as const;

export function SingleDownloadTab() {
  const [form, setForm] = useState<SingleForm>(INITIAL_FORM);
  const [details, setDetails] = useState<MediaMetadata | null>(null);
  const [fetching, setFetching] = useState(false);
  const [busy, setBusy] = useState(false);
  const [advanced, setAdvanced] = useState(false);
  const edit = (change: Partial<SingleForm>) => setForm((f) => ({ ...f, ...change }));

  useConfigSeed((config) => edit(seededFromConfig(config)));

  const fetchDetails = useMemo(
    () => createDetailsFetch({ setFetching, setDetails, setVideoQuality: (videoQuality) => edit({ videoQuality }) }),
    [],
  );
  const blank = form.url.trim() === '';

  const paste = async () => {
    const read = await readClipboardAddress(
      () => navigator.clipboard.readText(),
      () => backendApi.readClipboardText(),
    );
    const { addToast } = useAppStore.getState();
    if (read.kind === 'unreadable') addToast('warn', 'Panoya erişilemedi');
    else if (read.kind === 'not-address') addToast('warn', 'Panodaki içerik geçerli bir link değil');
    else {
      edit({ url: read.text });
      void fetchDetails(read.text);
    }
  };

  const start = async () => {
    if (busy) return;
    if (blank) {
      useAppStore.getState().addToast('warn', 'Lütfen geçerli bir video veya ses linki girin');
      return;
    }
    setBusy(true);
    const request = buildSingleRequest(form, makeDownloadId('dl'));
    const outcome = await runDownload(request, downloadSeed(request.id, progressMessage(details)));
    reportOutcome(outcome, { completed: ['success', 'İndirme tamamlandı!'], failedPrefix: 'İndirme hatası: ' });
    setBusy(false);
  };

  return (
    <TabColumn view="single">
      <Panel>
        <div className="mb-2 flex items-center justify-between gap-3">
          <label htmlFor="single-url" className="flex min-w-0 items-center gap-2 text-sm font-medium text-zinc-300">
            <Sparkles size={16} className="shrink-0 text-teal-400" />
            <span className="truncate">Medya Bağlantısı (YouTube, Kick, Twitter, Instagram, TikTok vb.)</span>
          </label>
          <button
            type="button"
            onClick={() => void paste()}
            className="flex shrink-0 items-center gap-1 text-xs font-medium text-teal-400 hover:text-teal-300 hover:underline"
          >
            <ClipboardPaste size={14} /> Panodan Yapıştır
          </button>
        </div>
        <div className="flex gap-2">
          <input
            id="single-url"
            type="text"
            spellCheck={false}
            value={form.url}
            onChange={(e) => edit({ url: e.target.value })}
            onKeyDown={(e) => {
              if (e.key === 'Enter') void fetchDetails(form.url);
            }}
            placeholder="https://www.youtube.com/watch?v=dQw4w9WgXcQ"
            className={fieldClass(true)}
          />
          <button
            type="button"
            onClick={() => void fetchDetails(form.url)}
            disabled={fetching || blank}
            className="flex shrink-0 items-center gap-2 rounded-lg bg-teal-500 px-4 py-2 text-sm font-semibold text-zinc-950 hover:bg-teal-400 disabled:cursor-not-allowed disabled:opacity-50"
          >
            {fetching ? <LoaderCircle size={16} className="animate-spin" /> : <Sparkles size={16} />}
            {fetching ? 'Analiz Ediliyor...' : 'Bilgi Getir'}
          </button>
        </div>
      </Panel>

      {details && (
        <DetailsCard
          details={details}
          chosenQuality={form.mediaType === 'video' ? form.videoQuality : null}
          onChip={(label) => edit({ videoQuality: label, mediaType: 'video' })}
        />
      )}

      <div className="grid gap-4 md:grid-cols-2">
        <Panel>
          <FieldLabel>Medya Türü</FieldLabel>
          <MediaTypeSwitch value={form.mediaType} onChange={(mediaType) => edit({ mediaType })} labels={MEDIA_LABELS} />
          <div className="mt-4">
            {form.mediaType === 'video' ? (
              <ChoiceList
                label="Video Çözünürlüğü"
                value={form.videoQuality}
                options={VIDEO_QUALITIES}
                onChange={(videoQuality) => edit({ videoQuality })}
              />
            ) : (
              // Side by side while both show their longest entries whole, else one under the
              // other: two equal halves cut "320 kbps (En Yüksek)" at the window's minimum size.
              <div className="flex flex-wrap gap-3">
                <ChoiceList
                  className="flex-auto"
                  label="Ses Formatı"
                  value={form.audioFormat}
                  options={AUDIO_FORMATS}
                  onChange={(audioFormat) => edit({ audioFormat })}
                />
                <ChoiceList
                  className="flex-auto"
                  label="Bit Hızı (Kalite)"
                  value={form.bitrate}
                  options={BITRATES}
                  onChange={(bitrate) => edit({ bitrate })}
                />
              </div>
            )}
          </div>
        </Panel>

        <Panel title="Kayıt Konumu" icon={Folder}>
          <FolderRow
            folder={form.folder}
            emptyText="Varsayılan Klasör Seçili Değil"
            onChosen={(folder) => {
              edit({ folder });
              saveDownloadDir(folder);
            }}
          />
          <div className="mt-4 border-t border-zinc-800 pt-3">
            <button
              type="button"
              onClick={() => setAdvanced(!advanced)}
              aria-expanded={advanced}
              className="flex w-full items-center justify-between gap-2 rounded-lg px-2 py-1.5 text-left text-xs font-medium text-zinc-300 hover:bg-zinc-800/60"
            >
              <span className="flex min-w-0 items-center gap-2">
                <SlidersHorizontal size={14} className="shrink-0 text-teal-400" />
                <span>Gelişmiş İndirme Seçenekleri (Kırpma, Altyazı, Turbo)</span>
              </span>
              <span className="shrink-0 text-teal-400">{advanced ? 'Gizle' : 'Göster'}</span>
            </button>
          </div>
        </Panel>
      </div>

      {advanced && <AdvancedPanel form={form} edit={edit} />}

      <BusyButton
        wide
        look="gradient"
        icon={Download}
        busy={busy}
        disabled={blank}
        label="İndirmeyi Başlat"
        busyLabel="İndirme Başlatılıyor..."
        onClick={() => void start()}
      />
    </TabColumn>
  );
}

function AdvancedPanel({ form, edit }: { form: SingleForm; edit(change: Partial<SingleForm>): void }) {
  return (
    <Panel>
      <FieldLabel>
        <span className="flex items-center gap-2">
          <Scissors size={14} className="text-teal-400" /> Bölüm Kırpma (Zaman Damgası)
        </span>
      </FieldLabel>
      <div className="grid grid-cols-2 gap-3">
        <input
          type="text"
          data-clip="start"
          value={form.clipStart}
          onChange={(e) => edit({ clipStart: e.target.value })}
          placeholder="Başlangıç (örn: 00:01:15)"
          className={fieldClass(true)}
        />
        <input
          type="text"
          data-clip="end"
          value={form.clipEnd}
          onChange={(e) => edit({ clipEnd: e.target.value })}
          placeholder="Bitiş (örn: 00:02:45)"
          className={fieldClass(true)}
        />
      </div>
      <div className="mt-4">
        <CheckRow
          checked={form.embedSubtitles}
          onChange={(embedSubtitles) => edit({ embedSubtitles })}
          icon={Captions}
          label="Altyazıları Videoya Göm"
        />
        {form.embedSubtitles && (
          <input
            type="text"
            data-subtitle-lang
            value={form.subtitleLang}
            onChange={(e) => edit({ subtitleLang: e.target.value })}
            placeholder="Diller (örn: tr,en)"
            className={`${fieldClass(true)} mt-2`}
          />
        )}
      </div>
      <div className="mt-4 flex flex-wrap items-center gap-x-6 gap-y-3 border-t border-zinc-800 pt-4">
        <CheckRow
          checked={form.embedThumbnail}
          onChange={(embedThumbnail) => edit({ embedThumbnail })}
          icon={ImageIcon}
          label="Kapak Resmini Göm"
        />
        <CheckRow
          checked={form.sponsorblock}
          onChange={(sponsorblock) => edit({ sponsorblock })}
          icon={ShieldCheck}
          label="Sponsor Reklamlarını Atla"
        />
        <label className="flex items-center gap-2 text-sm text-zinc-300">
          <Zap size={15} className="text-teal-400" /> Turbo Parça:
          <input
            type="number"
            data-fragments
            min={1}
            max={16}
            value={form.fragments}
            onChange={(e) => edit({ fragments: e.target.value })}
            className="w-16 rounded-lg border border-zinc-800 bg-zinc-950/70 px-2 py-1 text-center text-sm text-zinc-100 [color-scheme:dark] outline-none focus:border-teal-500/60"
          />
        </label>
      </div>
    </Panel>
  );
}
