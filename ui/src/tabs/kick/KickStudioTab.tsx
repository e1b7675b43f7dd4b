// The Kick tab: looks a channel up, records its live stream, and downloads its past broadcasts
// and clips. Every recording and download is one ordinary "start_download".
import { useRef, useState } from 'react';
import { Radio, Search } from 'lucide-react';
import { backendApi } from '../../api/backend';
import { errorText } from '../../api/transport';
import type { KickDiscoveryResponse } from '../../api/types';
import { BusyButton } from '../../components/BusyButton';
import { fieldClass, Panel } from '../../components/Panel';
import { TabColumn } from '../../components/TabColumn';
import { useAppStore } from '../../store/useAppStore';
import { ChannelCard, type KickList } from './ChannelCard';
import { ItemList } from './ItemList';
import { discoveryToast, downloadItem, recordLive, type KickItem } from './kickDownloads';

export function KickStudioTab() {
  const [text, setText] = useState('');
  const [discovering, setDiscovering] = useState(false);
  const [result, setResult] = useState<KickDiscoveryResponse | null>(null);
  const [list, setList] = useState<KickList>('vods');
  // Read synchronously, so a double press before the next draw is refused too.
  const discoveringNow = useRef(false);
  // The recordings and downloads under way live in the store: leaving the tab does not end them.
  const underWay = useAppStore((s) => s.kickUnderWay);

  const discover = async () => {
    if (discoveringNow.current) return;
    const { addToast } = useAppStore.getState();
    const input = text.trim();
    if (input === '') {
      addToast('warn', 'Lütfen bir Kick kanal adı veya linki girin');
      return;
    }
    discoveringNow.current = true;
    setDiscovering(true);
    try {
      const answer = await backendApi.discoverKick(input);
      setResult(answer);
      addToast(...discoveryToast(answer, text));
    } catch (err) {
      addToast('error', `Kanal sorgulanamadı: ${errorText(err)}`);
    } finally {
      discoveringNow.current = false;
      setDiscovering(false);
    }
  };

  const record = () => void recordLive(result?.channel ?? null, useAppStore.getState().config);
  const download = (item: KickItem) => void downloadItem(item, useAppStore.getState().config);
  const channel = result?.channel;

  return (
    <TabColumn view="kick">
      <Panel
        title={
          <>
            <Radio size={16} className="shrink-0 text-emerald-400" /> Kick Yayıncı Arama (Kanal Adı veya Link)
          </>
        }
      >
        <div className="flex gap-2">
          <input
            type="text"
            value={text}
            onChange={(e) => setText(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') void discover();
            }}
            placeholder="örn: gezgin_kedi, ruzgar.tv veya https://kick.com/gezgin_kedi"
            className={fieldClass(true)}
          />
          <BusyButton busy={discovering} disabled={text.trim() === ''} icon={Search} label="Kanalı Bul" busyLabel="Kanalı Bul" onClick={() => void discover()} />
        </div>
      </Panel>
      {result && channel && (
        <ChannelCard
          channel={channel}
          result={result}
          list={list}
          onList={setList}
          recording={channel.playback_url != null && underWay.has(channel.playback_url)}
          onRecord={record}
        />
      )}
      {result && <ItemList list={list} items={list === 'vods' ? result.vods : result.clips} busy={underWay} onDownload={download} />}
    </TabColumn>
  );
}
