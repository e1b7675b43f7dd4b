import type { MediaMetadata } from '../../api/types';
import { Panel } from '../../components/Panel';
import { RemoteImage, isWebAddress } from '../../components/RemoteImage';

export interface DetailsCardProps {
  details: MediaMetadata;
  /** The video quality while video is chosen, else null: its chip is filled. */
  chosenQuality: string | null;
  onChip(label: string): void;
}

// Titles and channel names come from the remote site: they are drawn as text only.
export function DetailsCard({ details, chosenQuality, onChip }: DetailsCardProps) {
  const duration = details.duration;
  return (
    <Panel>
      <div className="flex flex-col gap-4 md:flex-row" data-details>
        {details.thumbnail && isWebAddress(details.thumbnail) && (
          <div className="relative aspect-video w-full shrink-0 overflow-hidden rounded-xl bg-zinc-900 md:w-56">
            <RemoteImage src={details.thumbnail} alt={details.title} className="h-full w-full object-cover" />
            {duration && (
              <span className="absolute right-1.5 bottom-1.5 rounded bg-black/80 px-1.5 py-0.5 font-mono text-[11px] text-zinc-100">
                {duration}
              </span>
            )}
          </div>
        )}
        <div className="min-w-0 flex-1">
          <h2 className="line-clamp-2 text-base font-bold break-words text-zinc-100" data-details-title>
            {details.title}
          </h2>
          <p className="mt-1.5 text-xs text-zinc-400">
            Kanal: <strong className="text-zinc-200">{details.uploader || 'Bilinmiyor'}</strong>
            {duration && (
              <span className="ml-3">
                Süre: <strong className="text-zinc-200">{duration}</strong>
              </span>
            )}
          </p>
          {details.resolutions.length > 0 && (
            <div className="mt-3">
              <p className="mb-1.5 text-xs text-zinc-500">Mevcut Çözünürlükler:</p>
              <div className="flex flex-wrap gap-1.5">
                {details.resolutions.map((label) => (
                  <button
                    key={label}
                    type="button"
                    data-chip
                    aria-pressed={chosenQuality === label}
                    onClick={() => onChip(label)}
                    className={`rounded-md border px-2 py-0.5 text-[11px] font-medium transition-colors ${
                      chosenQuality === label
                        ? 'border-teal-400 bg-teal-500 text-zinc-950'
                        : 'border-zinc-700 text-zinc-300 hover:border-teal-500/50 hover:text-teal-300'
                    }`}
                  >
                    {label}
                  </button>
                ))}
              </div>
            </div>
          )}
        </div>
      </div>
    </Panel>
  );
}
