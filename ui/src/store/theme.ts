/** The root keeps the class "dark" for every theme but "light". */
export function applyThemeClass(theme: string): void {
  if (typeof document === 'undefined') return;
  document.documentElement.classList.toggle('dark', theme !== 'light');
}

/** The page counts as dark until settings say otherwise. */
export function isDarkTheme(config: { theme: string } | null): boolean {
  return config === null || config.theme === 'dark';
}
