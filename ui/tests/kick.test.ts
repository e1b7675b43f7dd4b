import { beforeEach, describe, expect, it } from 'vitest';
import type { BridgeMessage } from '../src/api/transport';
import type { DownloadRequest, KickChannelInfo, KickClip, KickDiscoveryResponse, KickVod } from '../src/api/types';
import { discoveryToast, downloadItem, itemDownload, liveRecording, recordLive, reportLiveOutcome } from '../src/tabs/kick/kickDownloads';
import { useAppStore } from '../src/store/useAppStore';
import { sampleConfig, settle, type RecordingTransport, freshStoreAndBridge, store, toasts } from './recording';

let bridge: RecordingTransport;

beforeEach(() => {
  bridge = freshStoreAndBridge();
});

const NOW = 1765700000000;
const channel = (extra: Partial<KickChannelInfo> = {}): KickChannelInfo => ({
  channel_name: 'gezgin_kedi',
  is_live: true,
  stream_title: 'Akşam yayını',
  viewer_count: 12345,
  category: 'Just Chatting',
  playback_url: 'https://cdn.example.invalid/live.m3u8',
  avatar_url: null,
  ...extra,
});
const vod = (id: string, url = `https://kick.example.invalid/gezgin_kedi/videos/${id}`): KickVod => ({
  id, title: `Yayın ${id}`, duration: '01:30:00', views: 1200, date: '2026-12-01', url, thumbnail: null,
});
const clip = (id: string): KickClip => ({ ...vod(id, `https://clips.example.invalid/${id}.mp4`), title: `Klip ${id}`, creator: null });

describe('requests and seeds', () => {
  it.each([
    ['live with settings', channel(), true, {
      id: `kick-live-${NOW}`, url: 'https://cdn.example.invalid/live.m3u8', media_type: 'video', format: 'mp4', quality: 'best', download_dir: '/home/user/Downloads',
    }],
    ['live without settings', channel(), false, {
      id: `kick-live-${NOW}`, url: 'https://cdn.example.invalid/live.m3u8', media_type: 'video', format: 'mp4', quality: 'best',
    }],
  ])('%s', (_, ch, withSettings, expected) => {
    const planned = liveRecording(ch, withSettings ? sampleConfig() : null, NOW);
    // What the bridge sends: keys left undefined are not part of it.
    expect(JSON.parse(JSON.stringify(planned?.request))).toEqual(expected);
    expect(planned?.seed).toEqual({
      id: `kick-live-${NOW}`, percent: 100, speed: 'Canlı Akış', downloaded_bytes: '0B', total_bytes: 'Canlı',
      eta: 'Devam ediyor', status: 'live_recording', message: '🔴 gezgin_kedi Canlı Yayını Kaydediliyor...',
    });
  });

  it.each([
    ['offline', channel({ is_live: false })],
    ['live without playback address', channel({ playback_url: null })],
    ['live with an empty playback address', channel({ playback_url: '' })],
    ['no channel', null],
  ])('nothing to record: %s', (_, ch) => {
    expect(liveRecording(ch, sampleConfig(), NOW)).toBeNull();
  });

  it.each([
    ['past broadcast', vod('77')],
    ['clip', clip('c1')],
  ])('%s: its own address, seeded at 0 %%', (_, item) => {
    const { request, seed } = itemDownload(item, sampleConfig(), NOW);
    expect(request).toEqual({
      id: `kick-item-${NOW}`, url: item.url, media_type: 'video', format: 'mp4', quality: 'best', download_dir: '/home/user/Downloads',
    });
    expect(seed).toEqual({
      id: `kick-item-${NOW}`, percent: 0, speed: '', downloaded_bytes: '0B', total_bytes: '0B', eta: '', status: 'downloading',
      message: `İndiriliyor: ${item.title}`,
    });
  });
});

describe('toasts', () => {
  const response = (ch: KickChannelInfo | null, vods: KickVod[] = [], clips: KickClip[] = []): KickDiscoveryResponse => ({ channel: ch, vods, clips });
  it.each([
    ['a channel', response(channel()), ' Gezgin_Kedi ', ['success', 'gezgin_kedi kanalı yüklendi']],
    ['no channel but past broadcasts', response(null, [vod('1')]), '  biri ', ['success', '  biri  kanalı yüklendi']],
    ['no channel but clips', response(null, [], [clip('1')]), 'biri', ['success', 'biri kanalı yüklendi']],
    ['nothing at all', response(null), ' yok_boyle ', ['warn', 'Kanal bulunamadı:  yok_boyle ']],
  ])('discovery answered with %s', (_, result, typed, expected) => {
    expect(discoveryToast(result, typed)).toEqual(expected);
  });

  it.each([
    [{ kind: 'completed' }, ['success', 'Canlı yayın kaydı tamamlandı']],
    [{ kind: 'cancelled', text: 'İndirme kullanıcı tarafından iptal edildi' }, ['info', 'Canlı yayın kaydı durduruldu']],
    [{ kind: 'failed', text: 'İndirme Hatası: yt-dlp 1 koduyla çıktı' }, ['error', 'Yayın kaydı başlatılamadı: İndirme Hatası: yt-dlp 1 koduyla çıktı']],
  ] as const)('a live recording that ended %o', (outcome, expected) => {
    reportLiveOutcome(outcome);
    expect(toasts()).toEqual([expected]);
  });
});

describe('downloads under way', () => {
  // Each "start_download" waits until the test ends it.
  function holdDownloads(): { requests: DownloadRequest[]; end: ((error?: string) => Promise<void>)[] } {
    const held = { requests: [] as DownloadRequest[], end: [] as ((error?: string) => Promise<void>)[] };
    bridge.answer = (m: BridgeMessage) => {
      if (m.kind !== 'invoke' || m.cmd !== 'start_download') return null;
      held.requests.push(m.args.request as DownloadRequest);
      return new Promise((resolve, reject) => {
        held.end.push(async (error) => (error === undefined ? resolve(null) : reject(error), settle()));
      });
    };
    return held;
  }
  const underWay = () => [...store().kickUnderWay];

  it('refuses a second start of an address under way until it ends; other addresses run beside it', async () => {
    const held = holdDownloads();
    const seen: string[][] = [];
    const stop = useAppStore.subscribe((s, before) => {
      if (s.kickUnderWay !== before.kickUnderWay) seen.push([...s.kickUnderWay]);
    });
    const a = vod('1');
    const b = clip('2');
    const first = downloadItem(a, null);
    const again = downloadItem(a, null); // refused at once
    const other = downloadItem(b, null);
    await again;
    await settle();
    expect(held.requests.map((r) => r.url)).toEqual([a.url, b.url]);
    expect(underWay()).toEqual([a.url, b.url]);

    await held.end[1](); // the clip ends: the broadcast stays busy
    await other;
    expect(underWay()).toEqual([a.url]);
    await downloadItem(a, null); // still refused
    expect(held.requests).toHaveLength(2);

    await held.end[0]('İndirme kullanıcı tarafından iptal edildi');
    await first;
    expect(underWay()).toEqual([]);
    const third = downloadItem(a, null); // free again
    await settle();
    expect(held.requests.map((r) => r.url)).toEqual([a.url, b.url, a.url]);
    await held.end[2]('İndirme Hatası: 404');
    await third;
    stop();
    expect(seen).toEqual([[a.url], [a.url, b.url], [a.url], [], [a.url], []]);
    expect(toasts()).toEqual([
      ['success', 'Tamamlandı: Klip 2'],
      ['info', 'İndirme iptal edildi'],
      ['error', 'İndirme hatası: İndirme Hatası: 404'],
    ]);
  });

  it('a recording keeps its channel busy for every later press until it ends', async () => {
    const held = holdDownloads();
    const live = channel();
    const recording = recordLive(live, sampleConfig());
    await settle();
    expect(underWay()).toEqual([live.playback_url]);
    // A press in this view, or in a view opened later (the store outlives the tab), is refused.
    await recordLive(live, sampleConfig());
    await recordLive({ ...live }, null);
    expect(held.requests.map((r) => r.url)).toEqual([live.playback_url]);
    // Another live channel records beside it.
    const other = channel({ channel_name: 'ruzgar', playback_url: 'https://cdn.example.invalid/ruzgar.m3u8' });
    const second = recordLive(other, null);
    await settle();
    expect(held.requests.map((r) => r.url)).toEqual([live.playback_url, other.playback_url]);

    await held.end[0]('İndirme kullanıcı tarafından iptal edildi');
    await recording;
    expect(underWay()).toEqual([other.playback_url]);
    const again = recordLive(live, null);
    await settle();
    expect(held.requests).toHaveLength(3);
    await held.end[1]();
    await held.end[2]('Geçersiz Girdi: Bu bağlantı aynı klasöre aynı biçimde zaten indiriliyor, ikinci bir indirme başlatılmadı: x');
    await Promise.all([second, again]);
    expect(underWay()).toEqual([]);
    expect(toasts()).toEqual([
      ['info', 'Canlı yayın kaydı durduruldu'],
      ['success', 'Canlı yayın kaydı tamamlandı'],
      ['error', 'Yayın kaydı başlatılamadı: Geçersiz Girdi: Bu bağlantı aynı klasöre aynı biçimde zaten indiriliyor, ikinci bir indirme başlatılmadı: x'],
    ]);
  });

  it('a channel with nothing to record warns and claims nothing', async () => {
    await recordLive(channel({ is_live: false }), null);
    expect(bridge.invoked()).toEqual([]);
    expect(underWay()).toEqual([]);
    expect(toasts()).toEqual([['warn', 'Kanal şu anda canlı yayında değil']]);
  });

  it('seeds the drawer before it asks, and a refused start still frees the address', async () => {
    bridge.answer = (m) => {
      if (m.kind === 'invoke' && m.cmd === 'start_download') throw 'Geçersiz Girdi: adres';
      return null;
    };
    await downloadItem(vod('9'), null);
    expect(store().drawerOpen).toBe(true);
    expect(store().activeProgress?.status).toBe('error');
    expect(underWay()).toEqual([]);
  });
});
