import { beforeEach, describe, expect, it } from 'vitest';
import type { BridgeMessage } from '../src/api/transport';
import type { HistoryItem } from '../src/api/types';
import { isAudioEntry, searchHistory, shownSize } from '../src/tabs/history/historyView';
import { useAppStore } from '../src/store/useAppStore';
import { settle, type RecordingTransport, freshStoreAndBridge, store } from './recording';

let bridge: RecordingTransport;

beforeEach(() => {
  bridge = freshStoreAndBridge();
});

const entry = (id: string, title: string, format: string, size = '10.0 MB'): HistoryItem => ({
  id,
  date: '14.12.2026 09:00',
  title,
  url: 'https://example.invalid/v',
  format,
  size,
  file_path: `/tmp/${id}`,
  status: 'completed',
});

describe('history search', () => {
  const history = [
    entry('1', 'Istanbul Gece Turu', 'mp4'),
    entry('2', 'Podcast bölüm 12', 'mp3'),
    entry('3', 'Konser', 'FLAC'),
    entry('4', 'MP3 nedir', 'webm'),
    entry('5', 'ışık ve gölge', 'mkv'),
  ];
  it.each([
    ['', ['1', '2', '3', '4', '5']],
    ['MP3', ['2', '4']], // format or title, case folded
    ['flac', ['3']],
    ['istanbul', ['1']], // "I" lower-cases to "i", not the dotless "ı"
    ['IŞIK', []], // ...so a dotless ı in the title is not found by "I"
    ['ışık', ['5']],
    ['gece tur', ['1']],
    [' ', ['1', '2', '4', '5']], // blanks are not trimmed: only titles with a blank
    ['   ', []],
    ['bölüm 12 ', []],
  ])('%j shows %j', (search, ids) => {
    expect(searchHistory(history, search).map((h) => h.id)).toEqual(ids);
  });

  it('tells audio from video by format and hides unknown sizes', () => {
    expect(['mp3', 'M4A', 'FLAC', 'wav', 'Opus', 'webm', 'mp4', 'aac', ''].map((format) => isAudioEntry({ format }))).toEqual([
      true, true, true, true, true, false, false, false, false,
    ]);
    expect(['—', '', '12.5 MB'].map(shownSize)).toEqual([null, null, '12.5 MB']);
  });
});

describe('history reloads', () => {
  // Each "get_history" waits until the test answers it.
  function holdReloads(): ((items: HistoryItem[]) => Promise<void>)[] {
    const pending: ((items: HistoryItem[]) => Promise<void>)[] = [];
    bridge.answer = (m: BridgeMessage) => {
      if (m.kind === 'invoke' && m.cmd === 'get_history') {
        return new Promise((resolve) => pending.push(async (items) => (resolve(items), settle())));
      }
      return null;
    };
    return pending;
  }

  it.each([
    ['a removal', () => store().removeHistoryItem('a'), ['b']],
    ['a clearing', () => store().clearHistory(), []],
  ])('a reload asked before %s and answered after it is dropped, then asked again', async (_, change, kept) => {
    useAppStore.setState({ history: [entry('a', 'A', 'mp4'), entry('b', 'B', 'mp4')] });
    const pending = holdReloads();
    const reload = store().loadHistory();
    await change();
    const afterChange = store().history.map((h) => h.id);
    await pending[0]([entry('a', 'A', 'mp4'), entry('b', 'B', 'mp4')]);
    expect(store().history.map((h) => h.id)).toEqual(afterChange);
    // A download finished meanwhile: the second answer holds its entry.
    expect(pending).toHaveLength(2);
    await pending[1]([entry('new', 'Yeni', 'mp4'), ...kept.map((id) => entry(id, id.toUpperCase(), 'mp4'))]);
    await reload;
    expect(store().history.map((h) => h.id)).toEqual(['new', ...kept]);
    expect(bridge.invoked().filter((cmd) => cmd === 'get_history')).toHaveLength(2);
  });

  it('only the latest reload applies, whatever order they answer in, and none is asked again', async () => {
    const pending = holdReloads();
    const first = store().loadHistory();
    const second = store().loadHistory();
    await pending[1]([entry('new', 'Yeni', 'mp4'), entry('old', 'Eski', 'mp4')]);
    await pending[0]([entry('old', 'Eski', 'mp4')]);
    await Promise.all([first, second]);
    expect(store().history.map((h) => h.id)).toEqual(['new', 'old']);
    expect(pending).toHaveLength(2);
  });

  it('of reloads dropped for one removal, only the newest asks again', async () => {
    useAppStore.setState({ history: [entry('a', 'A', 'mp4')] });
    const pending = holdReloads();
    const first = store().loadHistory();
    const second = store().loadHistory();
    await store().removeHistoryItem('a');
    await pending[0]([entry('a', 'A', 'mp4')]);
    await pending[1]([entry('a', 'A', 'mp4')]);
    expect(pending).toHaveLength(3);
    await pending[2]([entry('c', 'C', 'mp3')]);
    await Promise.all([first, second]);
    expect(store().history.map((h) => h.id)).toEqual(['c']);
  });

  it('a reload asked after a removal applies, and a failed removal does not hold back a reload', async () => {
    useAppStore.setState({ history: [entry('a', 'A', 'mp4')] });
    await store().removeHistoryItem('a');
    const pending = holdReloads();
    const reload = store().loadHistory();
    bridge.answer = (m) => {
      if (m.kind === 'invoke' && m.cmd === 'remove_history_item') throw 'Bulunamadı: yok';
      return null;
    };
    await store().removeHistoryItem('zz');
    await pending[0]([entry('c', 'C', 'mp3')]);
    await reload;
    expect(store().history.map((h) => h.id)).toEqual(['c']);
    expect(store().toasts.map((t) => t.message)).toEqual(['Kayıt silindi', 'Silme hatası: Bulunamadı: yok']);
  });
});
