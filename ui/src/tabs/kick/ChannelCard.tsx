// The shown channel: picture or initials, name with the live or offline badge, viewers and
// category, the record button, the stream title and the switch between the two lists.
import { Radio, Scissors, Tv, Users } from 'lucide-react';
import type { KickChannelInfo, KickDiscoveryResponse } from '../../api/types';
import { BusyButton } from '../../components/BusyButton';
import { isWebAddress, RemoteImage } from '../../components/RemoteImage';

export type KickList = 'vods' | 'clips';

/** Counts in the web view's default number format (digit grouping). */
export function formatCount(n: number | null | undefined): string {
  return (n ?? 0).toLocaleString();
}

export interface ChannelCardProps {
  channel: KickChannelInfo;
  result: KickDiscoveryResponse;
  list: KickList;
  onList(list: KickList): void;
  recording: boolean;
  onRecord(): void;
}

export function ChannelCard({ channel, result, list, onList, recording, onRecord }: ChannelCardProps) {
  const listButton = (id: KickList, label: string, Icon: typeof Tv) => (
    <button
      type="button"
      aria-pressed={list === id}
      onClick={() => onList(id)}
      className={`flex items-center gap-2 rounded-lg border px-3 py-1.5 text-xs font-semibold ${
        list === id ? 'border-teal-500/50 bg-teal-500/10 text-teal-300' : 'border-zinc-800 text-zinc-400 hover:text-zinc-200'
      }`}
    >
      <Icon size={14} /> {label}
    </button>
  );
  return (
    <section data-kick-channel className="glass-panel flex flex-col gap-4 rounded-2xl p-5">
      <div className="flex flex-wrap items-center gap-4">
        {isWebAddress(channel.avatar_url) ? (
          <RemoteImage src={channel.avatar_url} alt={channel.channel_name} className="h-16 w-16 shrink-0 rounded-xl object-cover" />
        ) : (
          <div data-initials className="flex h-16 w-16 shrink-0 items-center justify-center rounded-xl bg-emerald-500/15 text-xl font-bold text-emerald-300">
            {channel.channel_name.slice(0, 2).toUpperCase()}
          </div>
        )}
        <div className="min-w-0 flex-1">
          <div className="flex flex-wrap items-center gap-2">
            <h2 className="truncate text-lg font-bold text-zinc-100">{channel.channel_name}</h2>
            {channel.is_live ? (
              <span data-badge="live" className="flex animate-pulse items-center gap-1.5 rounded-full border border-rose-500/40 bg-rose-500/15 px-2 py-0.5 text-[11px] font-bold text-rose-300">
                <span className="h-1.5 w-1.5 rounded-full bg-rose-400" /> CANLI
              </span>
            ) : (
              <span data-badge="offline" className="rounded-full border border-zinc-700 bg-zinc-800 px-2 py-0.5 text-[11px] font-semibold text-zinc-400">
                Çevrimdışı
              </span>
            )}
          </div>
          {channel.is_live && (
            <div className="mt-1 flex flex-wrap items-center gap-2 text-xs text-zinc-400">
              <span data-viewers className="flex items-center gap-1">
                <Users size={13} /> {formatCount(channel.viewer_count)} İzleyici
              </span>
              {channel.category != null && (
                <span className="rounded-md border border-zinc-700 bg-zinc-800/70 px-1.5 py-px text-[10px] text-zinc-300">{channel.category}</span>
              )}
            </div>
          )}
        </div>
        {channel.is_live && (
          // While the recording runs the button says so; it ends when the stream ends or the
          // user stops it from the drawer.
          <BusyButton busy={recording} icon={Radio} label="Canlı Yayını Kaydet (MP4)" busyLabel="Kayıt Sürüyor..." onClick={onRecord} look="live" />
        )}
      </div>
      {channel.stream_title != null && (
        <p className="rounded-lg border border-zinc-800 bg-zinc-950/50 px-3 py-2 text-sm text-zinc-300">{channel.stream_title}</p>
      )}
      <div className="flex flex-wrap gap-2">
        {listButton('vods', `Geçmiş Yayınlar (VODs) (${result.vods.length})`, Tv)}
        {listButton('clips', `Klipler (${result.clips.length})`, Scissors)}
      </div>
    </section>
  );
}
