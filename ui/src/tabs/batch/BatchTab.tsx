// The batch tab: addresses pasted one a line, queued, and downloaded one after another.
import { useMemo, useState } from 'react';
import { Layers, ListPlus, Play, Square, Trash2 } from 'lucide-react';
import { BusyButton } from '../../components/BusyButton';
import type { ChoiceOption } from '../../components/ChoiceList';
import { ChoiceList } from '../../components/ChoiceList';
import { MediaTypeSwitch } from '../../components/MediaTypeSwitch';
import { Panel } from '../../components/Panel';
import { TabColumn } from '../../components/TabColumn';
import { selectBatchCompleted } from '../../store/batchSlice';
import { useAppStore } from '../../store/useAppStore';
import { BatchQueueList } from './BatchQueueList';
import { addBatchLines, clearBatch, startBatchRun, stopBatchRun, validBatchLines } from './batchRun';

export const BATCH_QUALITIES: readonly ChoiceOption[] = [
  { value: 'best', label: 'En Yüksek Kalite' },
  { value: '1080p', label: '1080p (Full HD)' },
  { value: '720p', label: '720p (HD)' },
];

const MEDIA_LABELS = { video: 'MP4', audio: 'MP3' } as const;

const PLACEHOLDER = [
  'https://www.youtube.com/watch?v=aaaaaaaaaaa',
  'https://www.youtube.com/watch?v=bbbbbbbbbbb',
  'https://kick.com/kanal',
].join('\n');

// The counter and the run button read the counts themselves, so a change of one item's status
// draws them and the list's rows, never the whole tab.
function CompletedCounter() {
  const completed = useAppStore(selectBatchCompleted);
  const total = useAppStore((s) => s.batchQueue.length);
  if (total === 0) return null;
  return (
    <span className="text-xs text-zinc-400" data-batch-counter>
      Tamamlanan: <span className="font-semibold text-emerald-300">{completed}</span> / {total}
    </span>
  );
}

function StopButton() {
  const completed = useAppStore(selectBatchCompleted);
  const total = useAppStore((s) => s.batchQueue.length);
  return (
    <button
      type="button"
      onClick={() => void stopBatchRun()}
      className="flex shrink-0 items-center gap-2 rounded-xl bg-rose-600 px-4 py-2 text-sm font-semibold text-white transition-colors hover:bg-rose-500"
    >
      <Square size={16} />
      Kuyruğu Durdur ({completed}/{total})
    </button>
  );
}

function RunButton({ empty }: { empty: boolean }) {
  const runState = useAppStore((s) => s.batchRunState);
  if (runState === 'running') return <StopButton />;
  return (
    <BusyButton
      busy={runState === 'stopping'}
      disabled={empty}
      icon={Play}
      label="Kuyruğu Başlat"
      busyLabel="Kuyruk Durduruluyor..."
      onClick={() => void startBatchRun()}
    />
  );
}

export function BatchTab() {
  const [text, setText] = useState('');
  const empty = useAppStore((s) => s.batchQueue.length === 0);
  const mediaType = useAppStore((s) => s.batchMediaType);
  const videoQuality = useAppStore((s) => s.batchVideoQuality);
  const idle = useAppStore((s) => s.batchRunState === 'idle');
  const { setBatchMediaType, setBatchVideoQuality } = useAppStore.getState();

  const validCount = useMemo(() => validBatchLines(text).length, [text]);

  return (
    <TabColumn view="batch">
      <Panel
        title="Toplu İndirme Bağlantıları (Her satıra bir link)"
        icon={Layers}
        aside={<span className="shrink-0 text-xs font-medium text-teal-300" data-valid-count>{validCount} geçerli link</span>}
      >
        <textarea
          rows={4}
          value={text}
          onChange={(e) => setText(e.target.value)}
          placeholder={PLACEHOLDER}
          spellCheck={false}
          data-field="batch-lines"
          className="w-full resize-y rounded-lg border border-zinc-800 bg-zinc-950/70 px-3 py-2 font-mono text-sm text-zinc-100 outline-none placeholder:text-zinc-600 focus:border-teal-500/60"
        />
        <div className="mt-3 flex justify-end">
          <BusyButton
            busy={false}
            disabled={text.trim() === ''}
            icon={ListPlus}
            label="Kuyruğa Ekle"
            busyLabel="Kuyruğa Ekle"
            onClick={() => {
              if (addBatchLines(text)) setText('');
            }}
          />
        </div>
      </Panel>

      <section className="glass-panel flex flex-wrap items-center justify-between gap-3 rounded-2xl px-5 py-3">
        <div className="flex flex-wrap items-center gap-3">
          <MediaTypeSwitch value={mediaType} onChange={setBatchMediaType} labels={MEDIA_LABELS} compact />
          {mediaType === 'video' && (
            <ChoiceList value={videoQuality} options={BATCH_QUALITIES} onChange={setBatchVideoQuality} />
          )}
        </div>
        <div className="flex flex-wrap items-center gap-3">
          <CompletedCounter />
          <button
            type="button"
            title="Kuyruğu Temizle"
            onClick={clearBatch}
            disabled={!idle || empty}
            className="rounded-lg border border-zinc-800 p-2 text-zinc-400 transition-colors hover:border-rose-500/40 hover:text-rose-300 disabled:cursor-not-allowed disabled:opacity-40"
          >
            <Trash2 size={16} />
          </button>
          <RunButton empty={empty} />
        </div>
      </section>

      <BatchQueueList />
    </TabColumn>
  );
}
