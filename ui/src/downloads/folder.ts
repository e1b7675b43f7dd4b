// The folder choice of the download tabs ("Değiştir") and the settings ("Gözat").
//
//   const folder = await chooseFolder(current);  // null when dismissed or failed (failure toasted)
//   if (folder) { setFolder(folder); saveDownloadDir(folder); }
import { backendApi } from '../api/backend';
import { errorText } from '../api/transport';
import { useAppStore } from '../store/useAppStore';

export async function chooseFolder(current: string): Promise<string | null> {
  try {
    return await backendApi.selectFolder(current || undefined);
  } catch (err) {
    useAppStore.getState().addToast('error', `Klasör seçilemedi: ${errorText(err)}`);
    return null;
  }
}

/** Saves the chosen folder as the settings' download_dir when settings are loaded; not awaited. */
export function saveDownloadDir(folder: string): void {
  const { config, updateConfig } = useAppStore.getState();
  if (config) void updateConfig({ ...config, download_dir: folder });
}
