import { beforeEach, describe, expect, it } from 'vitest';
import type { BridgeMessage } from '../src/api/transport';
import type { DownloadProgress } from '../src/api/types';
import { downloadPlaylist, playlistRequest, saveIgnoreErrors, type PlaylistFields } from '../src/tabs/playlist/playlistDownload';
import { useAppStore } from '../src/store/useAppStore';
import { sampleConfig, settle, type RecordingTransport, freshStoreAndBridge, store, toasts } from './recording';

let bridge: RecordingTransport;

beforeEach(() => {
  bridge = freshStoreAndBridge();
});

const NOW = 1765700000000;
const untouched: PlaylistFields = {
  address: '  https://video.example.invalid/playlist?list=PL1  ',
  start: 1,
  end: null,
  mediaType: 'video',
  videoQuality: 'best',
  folder: '/home/user/Downloads',
};
const base = {
  id: `playlist-${NOW}`,
  url: 'https://video.example.invalid/playlist?list=PL1',
  media_type: 'video',
  format: 'mp4',
  quality: 'best',
  download_dir: '/home/user/Downloads',
};

describe('the playlist request', () => {
  it.each<[string, Partial<PlaylistFields>, Record<string, unknown>]>([
    ['untouched fields send start 1 and no end', {}, { ...base, playlist_start: 1 }],
    ['a cleared start sends neither index', { start: null }, base],
    ['a range sends both', { start: 3, end: 7 }, { ...base, playlist_start: 3, playlist_end: 7 }],
    ['indexes of 0 or below are left out', { start: 0, end: -2 }, base],
    ['a fractional index goes unchanged (the core refuses it)', { start: 2.5 }, { ...base, playlist_start: 2.5 }],
    ['a start above the end goes unchanged', { start: 9, end: 2 }, { ...base, playlist_start: 9, playlist_end: 2 }],
    ['a chosen quality', { videoQuality: '720p' }, { ...base, quality: '720p', playlist_start: 1 }],
    ['audio sends mp3 at 320k whatever video quality is held', { mediaType: 'audio', videoQuality: '1080p' },
      { ...base, media_type: 'audio', format: 'mp3', quality: '320k', playlist_start: 1 }],
    ['an empty folder (no settings) sends no download_dir', { folder: '' },
      { id: base.id, url: base.url, media_type: 'video', format: 'mp4', quality: 'best', playlist_start: 1 }],
  ])('%s', (_, change, sent) => {
    // What the bridge sends: keys holding undefined are left out.
    expect(JSON.parse(JSON.stringify(playlistRequest({ ...untouched, ...change }, NOW)))).toEqual(sent);
  });
});

describe('the playlist download', () => {
  it('warns on a blank address and calls nothing', async () => {
    await downloadPlaylist({ ...untouched, address: '   ' });
    expect(bridge.messages).toEqual([]);
    expect(toasts()).toEqual([['warn', 'Lütfen geçerli bir oynatma listesi (playlist) linki girin']]);
  });

  it('seeds the drawer, sends one start_download, and says the list has finished', async () => {
    let seeded: DownloadProgress | null = null;
    bridge.answer = () => {
      seeded = store().activeProgress;
      return null;
    };
    await downloadPlaylist(untouched);
    expect(bridge.invoked()).toEqual(['start_download']);
    const sent = (bridge.messages[0] as Extract<BridgeMessage, { kind: 'invoke' }>).args.request as { id: string };
    expect(sent.id).toMatch(/^playlist-\d{13}$/);
    expect(seeded).toEqual({
      id: sent.id, percent: 0, speed: '', downloaded_bytes: '0B', total_bytes: '0B', eta: '', status: 'downloading',
      message: 'Oynatma listesi indiriliyor...',
    });
    expect(toasts()).toEqual([['success', 'Oynatma listesi indirme işlemi tamamlandı']]);
  });

  it.each([
    ['İşlem kullanıcı tarafından iptal edildi', ['info', 'İndirme iptal edildi']],
    ['İndirme hatası: yt-dlp 1 koduyla çıktı', ['error', 'Oynatma listesi başlatılamadı: İndirme hatası: yt-dlp 1 koduyla çıktı']],
    ['invalid arguments for start_download: request.playlist_start: not an unsigned 32-bit integer',
      ['error', 'Oynatma listesi başlatılamadı: invalid arguments for start_download: request.playlist_start: not an unsigned 32-bit integer']],
  ])('an answer "%s" shows %o alone', async (text, toast) => {
    bridge.answer = () => Promise.reject(new Error(text));
    await downloadPlaylist(untouched);
    expect(toasts()).toEqual([toast]);
  });
});

describe('the skip-errors mark', () => {
  it('is saved as ignore_errors at once, each change', async () => {
    useAppStore.setState({ config: sampleConfig() });
    saveIgnoreErrors(false);
    saveIgnoreErrors(true);
    await settle();
    const saved = bridge.messages.map((m) => (m.kind === 'invoke' ? (m.args.newConfig as { ignore_errors: boolean }).ignore_errors : null));
    expect(saved).toEqual([false, true]);
    expect(store().config?.ignore_errors).toBe(true);
    expect(toasts()).toEqual([['success', 'Ayarlar kaydedildi'], ['success', 'Ayarlar kaydedildi']]);
  });

  it('saves nothing while no settings are loaded', async () => {
    saveIgnoreErrors(false);
    await settle();
    expect(bridge.messages).toEqual([]);
  });
});
