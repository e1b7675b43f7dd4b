// The two-way switch between video and audio; the chosen side is filled in the accent colour.
//
//   <MediaTypeSwitch value={mediaType} onChange={setMediaType} labels={{ video: 'Video (MP4)', audio: 'Sadece Ses' }} />
import { FileAudio, FileVideo } from 'lucide-react';
import type { MediaType } from '../api/types';

export interface MediaTypeSwitchProps {
  value: MediaType;
  onChange(value: MediaType): void;
  labels: Readonly<Record<MediaType, string>>;
  compact?: boolean;
}

const SIDES: ReadonlyArray<{ type: MediaType; Icon: typeof FileVideo }> = [
  { type: 'video', Icon: FileVideo },
  { type: 'audio', Icon: FileAudio },
];

export function MediaTypeSwitch({ value, onChange, labels, compact = false }: MediaTypeSwitchProps) {
  return (
    <div role="radiogroup" className="grid grid-cols-2 gap-1 rounded-xl border border-zinc-800 bg-zinc-950/60 p-1">
      {SIDES.map(({ type, Icon }) => {
        const chosen = value === type;
        return (
          <button
            key={type}
            type="button"
            role="radio"
            aria-checked={chosen}
            data-media-type={type}
            onClick={() => onChange(type)}
            className={`flex items-center justify-center gap-1.5 rounded-lg font-medium transition-colors ${
              compact ? 'px-3 py-1 text-xs' : 'px-3 py-2 text-sm'
            } ${chosen ? 'bg-teal-500 text-zinc-950 shadow' : 'text-zinc-400 hover:bg-zinc-800 hover:text-zinc-200'}`}
          >
            <Icon size={compact ? 14 : 16} />
            {labels[type]}
          </button>
        );
      })}
    </div>
  );
}
