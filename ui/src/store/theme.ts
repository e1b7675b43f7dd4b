import type { AppConfig, Theme, Unrecognised } from '../api/types';

// A stored theme as the page reads it: one of its two, or a text it does not know, which the
// settings keep and send back as they are.
type ThemeReading = Theme | 'unknown';

function readTheme(theme: AppConfig['theme']): ThemeReading {
  switch (theme) {
    case 'dark':
    case 'light':
      return theme;
    default:
      theme satisfies Unrecognised;
      return 'unknown';
  }
}

// The two readers part on an unknown theme on purpose. The root keeps the class "dark" for
// every theme but "light", as the page has only its dark look. The title bar's switch counts
// only "dark" as dark, so it shows the moon and a click stores "dark", a theme the page knows.
const ROOT_CLASS_DARK = { dark: true, light: false, unknown: true } as const satisfies Record<ThemeReading, boolean>;
const SWITCH_DARK = { dark: true, light: false, unknown: false } as const satisfies Record<ThemeReading, boolean>;

export function applyThemeClass(theme: AppConfig['theme']): void {
  if (typeof document === 'undefined') return;
  document.documentElement.classList.toggle('dark', ROOT_CLASS_DARK[readTheme(theme)]);
}

/** The page counts as dark until settings say otherwise. */
export function isDarkTheme(config: Pick<AppConfig, 'theme'> | null): boolean {
  return config === null || SWITCH_DARK[readTheme(config.theme)];
}
