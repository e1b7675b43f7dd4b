import type { WheelEvent } from 'react';
import { Minus, Moon, Square, Sun, X } from 'lucide-react';
import { backendApi } from '../api/backend';
import { errorText } from '../api/transport';
import { isDarkTheme } from '../store/theme';
import { useAppStore } from '../store/useAppStore';
import { TABS } from '../tabs/tabRegistry';
import { APP_VERSION } from '../version';

// A refused or failed window operation is shown like any other failure.
function windowAction(action: () => Promise<void>) {
  return () => {
    action().catch((err) => useAppStore.getState().addToast('error', errorText(err)));
  };
}

function EnginePill() {
  const deps = useAppStore((s) => s.dependencies);
  const ready = deps !== null && deps.ytdlp_installed && deps.ffmpeg_installed;
  return ready ? (
    <div
      className="flex shrink-0 items-center gap-1.5 rounded-full border border-emerald-500/20 bg-emerald-500/10 px-1.5 py-0.5 lg:px-2"
      title="Çekirdek araçlar hazır (yt-dlp, ffmpeg)"
      data-engine="ready"
    >
      <span className="engine-dot h-2 w-2 rounded-full bg-emerald-400" data-engine-dot />
      <span className="hidden text-[11px] font-medium whitespace-nowrap text-zinc-400 sm:inline">Motor Hazır</span>
    </div>
  ) : (
    <div
      className="flex shrink-0 items-center gap-1.5 rounded-full border border-amber-500/25 bg-amber-500/10 px-1.5 py-0.5 lg:px-2"
      title="Eksik bağımlılıklar var, Ayarlar sekmesine bakın"
      data-engine="missing"
    >
      <span className="h-2 w-2 rounded-full bg-amber-400" />
      <span className="hidden text-[11px] font-medium whitespace-nowrap text-amber-400 sm:inline">Kurulum Gerekli</span>
    </div>
  );
}

// Below the default width the bar tightens (smaller gaps, 11-pixel tab labels) so that all six
// labels fit down to the minimum width of 900 pixels. Should they still not fit (a larger zoom),
// the tabs scroll sideways rather than run under the window buttons; the ordinary wheel scrolls.
function scrollSideways(event: WheelEvent<HTMLElement>) {
  const strip = event.currentTarget;
  if (event.deltaX !== 0 || strip.scrollWidth <= strip.clientWidth) return;
  strip.scrollLeft += event.deltaY;
}

function TabBar() {
  const activeTab = useAppStore((s) => s.activeTab);
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  return (
    <nav
      className="app-no-drag flex min-w-0 items-center overflow-x-auto lg:gap-0.5"
      aria-label="Sekmeler"
      onWheel={scrollSideways}
    >
      {TABS.map(({ id, label, icon: Icon }) => {
        const active = id === activeTab;
        return (
          <button
            key={id}
            type="button"
            onClick={() => setActiveTab(id)}
            aria-pressed={active}
            data-tab-button={id}
            className={`flex shrink-0 items-center gap-0.5 rounded-md border px-[3px] py-1.5 text-[11px] font-medium whitespace-nowrap transition-colors lg:gap-1 lg:px-1.5 lg:text-xs ${
              active
                ? 'border-teal-400/40 bg-teal-400/10 text-teal-300'
                : 'border-transparent text-zinc-400 hover:bg-zinc-800/60 hover:text-zinc-200'
            }`}
          >
            <Icon size={12} strokeWidth={2} className="lg:size-3.5" />
            <span className="hidden md:inline">{label}</span>
          </button>
        );
      })}
    </nav>
  );
}

function ThemeSwitch() {
  const config = useAppStore((s) => s.config);
  const updateConfig = useAppStore((s) => s.updateConfig);
  const dark = isDarkTheme(config);
  const toggle = () => {
    if (config === null) return;
    void updateConfig({ ...config, theme: dark ? 'light' : 'dark' });
  };
  return (
    <button
      type="button"
      onClick={toggle}
      title={dark ? 'Açık Temaya Geç' : 'Koyu Temaya Geç'}
      data-theme-icon={dark ? 'sun' : 'moon'}
      className="flex h-8 w-6 items-center justify-center rounded-md transition-colors hover:bg-zinc-800 lg:w-7"
    >
      {dark ? <Sun size={16} className="text-amber-400" /> : <Moon size={16} className="text-teal-300" />}
    </button>
  );
}

const buttonBase = 'flex h-8 w-6 items-center justify-center rounded-md text-zinc-400 transition-colors lg:w-7';
const plainHover = 'hover:bg-zinc-800 hover:text-zinc-100';

const WINDOW_BUTTONS = [
  { title: 'Simge Durumuna Küçült', icon: <Minus size={16} />, action: backendApi.minimizeWindow, hover: plainHover },
  { title: 'Ekranı Kapla / Geri Yükle', icon: <Square size={13} />, action: backendApi.toggleMaximizeWindow, hover: plainHover },
  { title: 'Kapat', icon: <X size={16} />, action: backendApi.closeWindow, hover: 'hover:bg-rose-600 hover:text-white' },
];

export function TitleBar() {
  return (
    <header className="app-drag-region flex h-12 shrink-0 items-center justify-between gap-1 border-b border-teal-500/20 bg-[#09090b]/85 px-1.5 backdrop-blur-md lg:gap-2 lg:px-2">
      {/* The brand and the engine pill hold no controls, so they drag the window too. */}
      <div className="flex shrink-0 items-center gap-1.5 lg:gap-2">
        <div className="flex items-center gap-1.5 lg:gap-2">
          {/* Drawn at 28 px: the 56 px picture covers a doubled screen at a fraction of the memory. */}
          <img src="/logo-56.png" alt="Vantrel Logo" className="h-7 w-7 rounded-md" draggable={false} />
          <span className="bg-gradient-to-r from-teal-300 to-zinc-400 bg-clip-text text-sm font-bold lg:text-[15px] whitespace-nowrap text-transparent">
            Vantrel
          </span>
          <span className="rounded-full border border-teal-500/20 bg-teal-950/70 px-1.5 py-px font-mono text-[10px] whitespace-nowrap text-teal-300">
            v{APP_VERSION}
          </span>
        </div>
        <EnginePill />
      </div>

      <TabBar />

      <div className="app-no-drag flex shrink-0 items-center gap-0.5">
        <ThemeSwitch />
        <div className="mx-0.5 h-5 w-px bg-zinc-700 lg:mx-1" />
        {WINDOW_BUTTONS.map(({ title, icon, action, hover }) => (
          <button key={title} type="button" className={`${buttonBase} ${hover}`} title={title} onClick={windowAction(action)}>
            {icon}
          </button>
        ))}
      </div>
    </header>
  );
}
