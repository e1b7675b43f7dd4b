import { beforeEach, describe, expect, it } from 'vitest';
import type { BridgeMessage } from '../src/api/transport';
import type { MediaMetadata } from '../src/api/types';
import { type ClipboardRead, createDetailsFetch, readClipboardAddress } from '../src/tabs/single/detailsFetch';
import {
  INITIAL_FORM,
  buildSingleRequest,
  progressMessage,
  seededFromConfig,
  type SingleForm,
} from '../src/tabs/single/singleForm';
import { sampleConfig, settle, type RecordingTransport, freshStoreAndBridge, store } from './recording';

let bridge: RecordingTransport;

beforeEach(() => {
  bridge = freshStoreAndBridge();
});

const ID = 'dl-1765700000000';
const seeded = (config = sampleConfig()): SingleForm => ({ ...INITIAL_FORM, ...seededFromConfig(config), url: ' https://v.example.invalid/w?v=1 ' });
const json = (value: unknown) => JSON.parse(JSON.stringify(value));

describe('the single download request', () => {
  const base = {
    id: ID,
    url: 'https://v.example.invalid/w?v=1',
    media_type: 'video',
    format: 'mp4',
    quality: 'best',
    download_dir: '/home/user/Downloads',
    embed_subtitles: false,
    embed_thumbnail: true,
    concurrent_fragments: 4,
    sponsorblock: false,
  };

  it.each<[string, Partial<SingleForm>, Record<string, unknown>]>([
    ['untouched controls with the default settings', {}, {}],
    ['the chip label after a fetch', { videoQuality: 'Best Quality (En İyi)' }, { quality: 'Best Quality (En İyi)' }],
    ['a chip chosen', { videoQuality: '1080p (FHD)' }, { quality: '1080p (FHD)' }],
    // The settings' default audio_quality lies outside the bitrate list and is sent as held.
    ['untouched audio', { mediaType: 'audio' }, { media_type: 'audio', format: 'mp3', quality: 'Best Quality (En İyi)' }],
    ['audio flac at 192k', { mediaType: 'audio', audioFormat: 'flac', bitrate: '192k' }, { media_type: 'audio', format: 'flac', quality: '192k' }],
    ['back to video keeps the video quality', { mediaType: 'video', audioFormat: 'flac', videoQuality: '720p' }, { quality: '720p' }],
    ['a blank clip start and an end', { clipStart: '   ', clipEnd: ' 00:02:45 ' }, { clip_end: '00:02:45' }],
    ['both clip values trimmed', { clipStart: ' 00:01:15', clipEnd: '00:02:45' }, { clip_start: '00:01:15', clip_end: '00:02:45' }],
    ['a cleared fragments field', { fragments: '' }, { concurrent_fragments: 0 }],
    ['20 fragments sent unchanged', { fragments: '20' }, { concurrent_fragments: 20 }],
    ['fractional and negative sent for the core to refuse', { fragments: '2.5' }, { concurrent_fragments: 2.5 }],
    ['negative fragments', { fragments: '-3' }, { concurrent_fragments: -3 }],
    ['marks ticked', { embedSubtitles: true, embedThumbnail: false, sponsorblock: true }, { embed_subtitles: true, embed_thumbnail: false, sponsorblock: true }],
    ['the subtitle languages change nothing', { subtitleLang: 'de' }, {}],
    ['an address without http goes to the core as typed, trimmed', { url: ' www.example.invalid ' }, { url: 'www.example.invalid' }],
  ])('%s', (_name, change, expected) => {
    const form = { ...seeded(), ...change };
    expect(json(buildSingleRequest(form, ID))).toEqual({ ...base, ...expected });
  });

  it('with no settings loaded the folder goes empty and the initial values hold', () => {
    expect(json(buildSingleRequest({ ...INITIAL_FORM, url: 'https://a' }, ID))).toEqual({
      ...base,
      url: 'https://a',
      download_dir: '',
    });
    expect(json(buildSingleRequest({ ...INITIAL_FORM, url: 'https://a', mediaType: 'audio' }, ID))).toMatchObject({
      format: 'mp3',
      quality: '320k',
    });
  });

  it('seeds from the settings, with fallbacks for empty values and 0 fragments', () => {
    const config = { ...sampleConfig(), audio_format: '', audio_quality: '', subtitle_lang: '', concurrent_fragments: 0, download_dir: '' };
    expect(seededFromConfig(config)).toEqual({
      audioFormat: 'mp3', bitrate: '320k', folder: '', embedSubtitles: false, subtitleLang: 'tr,en',
      embedThumbnail: true, fragments: '4', sponsorblock: false,
    });
    expect(seededFromConfig({ ...sampleConfig(), audio_format: 'opus', concurrent_fragments: 8, sponsorblock_remove: true })).toMatchObject({
      audioFormat: 'opus', bitrate: 'Best Quality (En İyi)', fragments: '8', sponsorblock: true,
    });
  });

  it('the progress message names the title of the details held', () => {
    expect(progressMessage(null)).toBe('İndirme başlatıldı...');
    expect(progressMessage({ title: '' } as MediaMetadata)).toBe('İndirme başlatıldı...');
    expect(progressMessage({ title: 'Gün batımı' } as MediaMetadata)).toBe('İndiriliyor: Gün batımı');
  });
});

describe('fetching details', () => {
  const meta = (title: string, resolutions = ['Best Quality (En İyi)', '1080p (FHD)']): MediaMetadata => ({
    url: 'https://v', title, uploader: 'Kanal', duration: '03:12', duration_seconds: 192, thumbnail: '',
    resolutions, is_playlist: false, playlist_count: null,
  });

  function harness() {
    const seen = { fetching: [] as boolean[], details: [] as string[], quality: [] as string[] };
    const fetch = createDetailsFetch({
      setFetching: (on) => seen.fetching.push(on),
      setDetails: (d) => seen.details.push(d.title),
      setVideoQuality: (q) => seen.quality.push(q),
    });
    return { seen, fetch };
  }

  it.each(['', '   ', 'www.example.invalid', 'HTTPS://x', 'ftp://x'])('"%s" does nothing at all', async (text) => {
    const { seen, fetch } = harness();
    await fetch(text);
    expect(bridge.messages).toEqual([]);
    expect(seen.fetching).toEqual([]);
    expect(store().toasts).toEqual([]);
  });

  it('sends the trimmed address, takes the details and the first label, and says so', async () => {
    const { seen, fetch } = harness();
    bridge.answer = () => meta('Gün batımı');
    await fetch('  https://v.example.invalid/w  ');
    expect(bridge.messages).toEqual([{ kind: 'invoke', cmd: 'fetch_metadata', args: { url: 'https://v.example.invalid/w' } }]);
    expect(seen).toEqual({ fetching: [true, false], details: ['Gün batımı'], quality: ['Best Quality (En İyi)'] });
    expect(store().toasts.map((t) => [t.type, t.message])).toEqual([['success', 'Bulundu: Gün batımı']]);
  });

  it('details without labels leave the quality; a failure keeps the old details', async () => {
    const { seen, fetch } = harness();
    bridge.answer = () => meta('Liste', []);
    await fetch('https://a');
    bridge.answer = () => Promise.reject(new Error('Zaman aşımı: 30 saniye'));
    await fetch('https://b');
    expect(seen).toEqual({ fetching: [true, false, true, false], details: ['Liste'], quality: [] });
    expect(store().toasts.at(-1)).toMatchObject({ type: 'error', message: 'Meta veri alınamadı: Zaman aşımı: 30 saniye' });
  });

  it('of two overlapping fetches only the later one is applied, whichever answers first', async () => {
    const { seen, fetch } = harness();
    const pending: Array<{ url: string; answer(m: MediaMetadata): void; fail(e: Error): void }> = [];
    bridge.answer = (m: BridgeMessage) =>
      new Promise((resolve, reject) => {
        if (m.kind === 'invoke') pending.push({ url: String(m.args.url), answer: resolve, fail: reject });
      });
    const first = fetch('https://slow');
    const second = fetch('https://fast');
    await settle();
    pending[1].answer(meta('Hızlı', ['Best Quality (En İyi)', '720p (HD)']));
    await second;
    expect(seen.fetching).toEqual([true, true, false]);
    pending[0].answer(meta('Yavaş'));
    await first;
    expect(seen).toEqual({ fetching: [true, true, false], details: ['Hızlı'], quality: ['Best Quality (En İyi)'] });
    expect(store().toasts.map((t) => t.message)).toEqual(['Bulundu: Hızlı']);

    // A stale failure says nothing either, and fetching ends with the latest answer only.
    const third = fetch('https://c');
    const fourth = fetch('https://d');
    await settle();
    pending[2].fail(new Error('eski hata'));
    await third;
    expect(seen.fetching.at(-1)).toBe(true);
    pending[3].answer(meta('Son'));
    await fourth;
    expect(seen.fetching.at(-1)).toBe(false);
    expect(store().toasts.map((t) => t.message)).toEqual(['Bulundu: Hızlı', 'Bulundu: Son']);
  });
});

describe('the clipboard', () => {
  type Read<T> = () => Promise<T>;
  const refused = (): Promise<never> => Promise.reject(new DOMException('denied', 'NotAllowedError'));
  const unused = (): Promise<never> => Promise.reject(new Error('the shell was asked'));
  const gives =
    <T>(value: T): Read<T> =>
    async () =>
      value;

  it.each([
    ['  https://v.example.invalid/w  ', { kind: 'address', text: 'https://v.example.invalid/w' }],
    ['http', { kind: 'address', text: 'http' }],
    ['merhaba dünya', { kind: 'not-address' }],
  ])('"%s" reads as %o without asking the shell', async (text, expected) => {
    expect(await readClipboardAddress(gives(text), unused)).toEqual(expected);
  });

  // The web view reads nothing from a clipboard that a non-GTK program owns.
  const fallbacks: [string, Read<string>, Read<string | null>, ClipboardRead][] = [
    ['an empty page read', gives(''), gives(' https://v.example.invalid/x'), { kind: 'address', text: 'https://v.example.invalid/x' }],
    ['a refused page read', refused, gives('https://v.example.invalid/y'), { kind: 'address', text: 'https://v.example.invalid/y' }],
    ['a clipboard without text', gives(''), gives(null), { kind: 'not-address' }],
    ['an empty page read and a refused shell read', gives(''), refused, { kind: 'not-address' }],
    ['both reads refused', refused, refused, { kind: 'unreadable' }],
  ];
  it.each(fallbacks)('%s asks the shell', async (_, readPage, readShell, expected) => {
    expect(await readClipboardAddress(readPage, readShell)).toEqual(expected);
  });
});
