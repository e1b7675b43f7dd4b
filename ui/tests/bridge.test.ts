import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { backendApi } from '../src/api/backend';
import { deliverEvents, listen } from '../src/api/events';
import {
  INVALID_ANSWER_TEXT,
  MAX_MESSAGE_DEPTH,
  UNSENDABLE_TEXT,
  post,
  setTransport,
  webkitTransport,
  type BridgeMessage,
} from '../src/api/transport';
import { startFrame } from '../src/components/frameStartup';
import { useAppStore } from '../src/store/useAppStore';
import { sampleConfig, settle, type RecordingTransport, freshStoreAndBridge } from './recording';

let bridge: RecordingTransport;
const cleanups: Array<() => void> = [];

beforeEach(() => {
  bridge = freshStoreAndBridge();
});

afterEach(() => {
  for (const cleanup of cleanups.splice(0)) cleanup();
  vi.restoreAllMocks();
});

describe('commands', () => {
  const request = { id: 'dl-1', url: 'https://example.invalid/v', media_type: 'video', format: 'mp4', quality: 'best' };
  const config = sampleConfig();

  // The page's declaration order of the 18 commands.
  it.each([
    ['getConfig', [], 'get_config', {}],
    ['updateConfig', [config], 'update_config', { newConfig: config }],
    ['checkDependencies', [], 'check_dependencies', {}],
    ['installYtdlp', [], 'install_ytdlp', {}],
    ['installFfmpeg', [], 'install_ffmpeg', {}],
    ['installDeno', [], 'install_deno', {}],
    ['fetchMetadata', ['https://a.invalid'], 'fetch_metadata', { url: 'https://a.invalid' }],
    ['startDownload', [request], 'start_download', { request }],
    ['cancelDownload', ['dl-1'], 'cancel_download', { id: 'dl-1' }],
    ['discoverKick', ['kanal'], 'discover_kick', { input: 'kanal' }],
    ['getHistory', [], 'get_history', {}],
    ['removeHistoryItem', ['h1'], 'remove_history_item', { id: 'h1' }],
    ['clearHistory', [], 'clear_history', {}],
    ['openHistoryFile', ['/tmp/a.mp4'], 'open_history_file', { path: '/tmp/a.mp4' }],
    ['showHistoryInFolder', ['/tmp/a.mp4'], 'show_history_in_folder', { path: '/tmp/a.mp4' }],
    ['getDiagnosticReport', [], 'get_diagnostic_report', {}],
    ['openLogFolder', [], 'open_log_folder', {}],
    ['resetConfigToDefaults', [], 'reset_config_to_defaults', {}],
  ] as const)('%s calls "%s"', async (method, args, cmd, expectedArgs) => {
    bridge.answer = () => ({ answered: cmd });
    const fn = backendApi[method] as (...a: unknown[]) => Promise<unknown>;
    await expect(fn(...args)).resolves.toEqual({ answered: cmd });
    expect(bridge.messages).toEqual([{ kind: 'invoke', cmd, args: expectedArgs }]);
  });

  it.each([
    ['an Error', new Error('Geçersiz giriş: adres boş'), 'Geçersiz giriş: adres boş'],
    ['a text', 'İşlem kullanıcı tarafından iptal edildi', 'İşlem kullanıcı tarafından iptal edildi'],
    ['an object with a message', { message: 'izin yok' }, 'izin yok'],
  ])('a rejection with %s reaches the caller as its text', async (_, reason, text) => {
    bridge.answer = () => Promise.reject(reason);
    await expect(backendApi.getConfig()).rejects.toBe(text);
    await expect(backendApi.minimizeWindow()).rejects.toBe(text);
  });
});

describe('shell operations', () => {
  it.each([
    [true, 'window.unmaximize'],
    [false, 'window.maximize'],
  ])('toggleMaximizeWindow on a window maximised=%s sends %s', async (maximized, op) => {
    bridge.answer = (m) => (m.kind === 'shell' && m.op === 'window.is_maximized' ? maximized : null);
    await backendApi.toggleMaximizeWindow();
    expect(bridge.shellOps()).toEqual(['window.is_maximized {}', `${op} {}`]);
  });

  it('minimise and close', async () => {
    await backendApi.minimizeWindow();
    await backendApi.closeWindow();
    expect(bridge.shellOps()).toEqual(['window.minimize {}', 'window.close {}']);
  });

  it('pickers ask for a folder or a cookie file and pass the choice or null through', async () => {
    bridge.answer = () => '/home/user/Videos';
    await expect(backendApi.selectFolder('/home/user')).resolves.toBe('/home/user/Videos');
    bridge.answer = () => null;
    await expect(backendApi.selectFolder()).resolves.toBeNull();
    await expect(backendApi.selectCookieFile()).resolves.toBeNull();
    expect(bridge.messages).toEqual([
      { kind: 'shell', op: 'dialog.open', args: { directory: true, default_path: '/home/user' } },
      { kind: 'shell', op: 'dialog.open', args: { directory: true } },
      {
        kind: 'shell',
        op: 'dialog.open',
        args: { directory: false, filters: [{ name: 'Cookies File', extensions: ['txt'] }] },
      },
    ]);
  });
});

describe('events', () => {
  it('subscribes once per event name and hands each handler the payload alone', async () => {
    const seen: string[] = [];
    const offA = await listen<{ n: number }>('download-log', (p) => seen.push(`a${p.n}`));
    const offB = await listen<{ n: number }>('download-log', (p) => seen.push(`b${p.n}`));
    expect(bridge.shellOps()).toEqual(['event.listen {"event":"download-log"}']);

    deliverEvents([
      { event: 'download-log', payload: { n: 1 } },
      { event: 'download-progress', payload: { n: 9 } },
      { event: 'download-log', payload: { n: 2 } },
    ]);
    expect(seen).toEqual(['a1', 'b1', 'a2', 'b2']);

    offA();
    offA(); // a second call is harmless
    deliverEvents([{ event: 'download-log', payload: { n: 3 } }]);
    expect(seen.slice(4)).toEqual(['b3']);
    expect(bridge.shellOps()).toHaveLength(1);

    offB();
    expect(bridge.shellOps()).toEqual([
      'event.listen {"event":"download-log"}',
      'event.unlisten {"event":"download-log"}',
    ]);
    deliverEvents([{ event: 'download-log', payload: { n: 4 } }]);
    expect(seen).toHaveLength(5);
  });

  it('a throwing handler does not stop the others', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const seen: number[] = [];
    cleanups.push(await listen('download-progress', () => {
      throw new Error('boom');
    }));
    cleanups.push(await listen<number>('download-progress', (n) => seen.push(n)));
    deliverEvents([
      { event: 'download-progress', payload: 1 },
      { event: 'download-progress', payload: 2 },
    ]);
    expect(seen).toEqual([1, 2]);
  });

  it('a refused subscription rejects with the text and is asked for again next time', async () => {
    bridge.answer = () => Promise.reject(new Error('izin verilmedi'));
    await expect(listen('dep-install-progress', () => {})).rejects.toBe('izin verilmedi');
    deliverEvents([{ event: 'dep-install-progress', payload: {} }]);

    bridge.answer = () => null;
    cleanups.push(await backendApi.onDepInstallProgress(() => {}));
    expect(bridge.shellOps()).toEqual([
      'event.listen {"event":"dep-install-progress"}',
      'event.listen {"event":"dep-install-progress"}',
    ]);
  });
});

describe('frame start-up', () => {
  const progress = {
    id: 'dl-7',
    percent: 12.5,
    speed: '1.2MiB/s',
    downloaded_bytes: '12.5%',
    total_bytes: '10.00MiB',
    eta: '00:07',
    status: 'downloading',
    message: null,
  };

  function answerStartup(m: BridgeMessage) {
    if (m.kind !== 'invoke') return null;
    if (m.cmd === 'get_config') return sampleConfig();
    if (m.cmd === 'check_dependencies') return { ytdlp_installed: true, ffmpeg_installed: false };
    if (m.cmd === 'get_history') return [];
    return null;
  }

  it('starts the three loads, then subscribes to the three download events', async () => {
    bridge.answer = answerStartup;
    cleanups.push(startFrame());
    await settle();
    expect(bridge.messages.map((m) => (m.kind === 'invoke' ? m.cmd : m.kind === 'shell' ? m.op : m.kind))).toEqual([
      'get_config',
      'check_dependencies',
      'get_history',
      'updater.check',
      'event.listen',
      'event.listen',
      'event.listen',
    ]);
    expect(bridge.shellOps()).toEqual([
      'updater.check {}',
      'event.listen {"event":"download-progress"}',
      'event.listen {"event":"download-log"}',
      'event.listen {"event":"download-complete"}',
    ]);
    expect(useAppStore.getState().config?.theme).toBe('dark');
    expect(useAppStore.getState().dependencies?.ffmpeg_installed).toBe(false);
  });

  it('routes events into the store while the frame lives', async () => {
    bridge.answer = answerStartup;
    const stop = startFrame();
    await settle();
    deliverEvents([
      { event: 'download-log', payload: { id: 'dl-7', level: 'accent', text: 'başladı' } },
      { event: 'download-progress', payload: progress },
      { event: 'download-complete', payload: { id: 'dl-7', title: 'Klip.mp4' } },
    ]);
    await settle();
    const s = useAppStore.getState();
    expect(s.logMessages.map((l) => l.text)).toEqual(['başladı']);
    expect(s.activeProgress).toEqual(progress);
    expect(s.drawerOpen).toBe(true);
    expect(s.toasts.map((t) => [t.type, t.message])).toEqual([['success', 'İndirme tamamlandı: Klip.mp4']]);
    expect(bridge.invoked().filter((c) => c === 'get_history')).toHaveLength(2);

    stop();
    expect(bridge.shellOps().filter((op) => op.startsWith('event.unlisten'))).toHaveLength(3);
    deliverEvents([{ event: 'download-log', payload: { id: 'dl-7', level: 'info', text: 'sonra' } }]);
    expect(useAppStore.getState().logMessages).toHaveLength(1);
  });

  it('a subscription that completes after the frame has gone is ended at once', async () => {
    const pending: Array<() => void> = [];
    bridge.answer = (m) =>
      m.kind === 'shell' ? new Promise((resolve) => pending.push(() => resolve(null))) : answerStartup(m);
    const stop = startFrame();
    await settle();
    stop();
    for (const resolve of pending) resolve();
    await settle();
    expect(bridge.shellOps().filter((op) => op.startsWith('event.unlisten'))).toEqual([
      'event.unlisten {"event":"download-progress"}',
      'event.unlisten {"event":"download-log"}',
      'event.unlisten {"event":"download-complete"}',
    ]);
  });
});

describe('transport', () => {
  const nested = (depth: number): unknown => (depth === 0 ? 'leaf' : { inner: nested(depth - 1) });
  const cyclic: Record<string, unknown> = {};
  cyclic.self = cyclic;

  it.each([
    ['a function', { cb: () => 1 }, 'message.args.cb: fonksiyon'],
    ['a symbol', { s: Symbol('x') }, 'message.args.s: sembol'],
    ['a BigInt', { list: [1, 2n] }, 'message.args.list.1: BigInt'],
    ['a cycle', { c: cyclic }, 'message.args.c.self: döngüsel başvuru'],
    ['nesting too deep', { deep: nested(MAX_MESSAGE_DEPTH + 5) }, 'iç içe geçme çok derin'],
  ])('rejects %s at once, without posting', async (_, args, why) => {
    const rejection = post({ kind: 'invoke', cmd: 'start_download', args });
    await expect(rejection).rejects.toThrow(UNSENDABLE_TEXT);
    await expect(rejection).rejects.toThrow(why);
    expect(bridge.messages).toEqual([]);
    // Through the page's API the caller gets the text.
    await expect(backendApi.startDownload(args as never)).rejects.toMatch(/^Köprüye gönderilemeyen değer: /);
  });

  it('sends what JSON can carry, shared (not cyclic) parts and skipped undefined members included', async () => {
    const shared = { a: 1 };
    const args = { x: shared, y: [shared, null, true, 'ü'], z: undefined, deep: nested(MAX_MESSAGE_DEPTH - 3) };
    await post({ kind: 'invoke', cmd: 'get_config', args });
    expect(bridge.messages).toHaveLength(1);
  });

  it('parses the JSON text the shell answers with, keeping the order of members', async () => {
    const posted: unknown[] = [];
    const handler = {
      postMessage: (m: unknown) => {
        posted.push(m);
        return Promise.resolve('{"proxy":"","theme":"dark","audio_quality":"320k","download_dir":"/x"}');
      },
    };
    vi.stubGlobal('window', { webkit: { messageHandlers: { vantrel: handler } } });
    setTransport(webkitTransport());
    const config = await backendApi.getConfig();
    expect(Object.keys(config)).toEqual(['proxy', 'theme', 'audio_quality', 'download_dir']);
    expect(posted).toEqual([{ kind: 'invoke', cmd: 'get_config', args: {} }]);

    handler.postMessage = () => Promise.resolve('{not json');
    await expect(backendApi.getConfig()).rejects.toBe(INVALID_ANSWER_TEXT);
    handler.postMessage = () => Promise.reject(new Error('Command x not found'));
    await expect(backendApi.getConfig()).rejects.toBe('Command x not found');
    vi.unstubAllGlobals();
  });
});
