// Fetching the details of an address. Fetches may overlap (Enter and paste are not blocked
// while one runs): only the answer of the latest fetch is applied, so an earlier, slower answer
// cannot replace a later one, and "fetching" ends with the latest answer.
import { backendApi } from '../../api/backend';
import { errorText } from '../../api/transport';
import type { MediaMetadata } from '../../api/types';
import { looksLikeAddress } from '../../downloads/request';
import { useAppStore } from '../../store/useAppStore';

export interface DetailsSink {
  setFetching(fetching: boolean): void;
  setDetails(details: MediaMetadata): void;
  setVideoQuality(quality: string): void;
}

export function createDetailsFetch(sink: DetailsSink): (text: string) => Promise<void> {
  let latest = 0;
  return async (text) => {
    if (!text || !looksLikeAddress(text)) return;
    const ticket = ++latest;
    sink.setFetching(true);
    const { addToast } = useAppStore.getState();
    try {
      const details = await backendApi.fetchMetadata(text.trim());
      if (ticket !== latest) return;
      sink.setDetails(details);
      // The probe lists "Best Quality (En İyi)" first, so a fetch resets the quality to it.
      if (details.resolutions.length > 0) sink.setVideoQuality(details.resolutions[0]);
      addToast('success', `Bulundu: ${details.title}`);
    } catch (err) {
      if (ticket !== latest) return;
      addToast('error', `Meta veri alınamadı: ${errorText(err)}`);
    } finally {
      if (ticket === latest) sink.setFetching(false);
    }
  };
}

export type ClipboardRead = { kind: 'address'; text: string } | { kind: 'not-address' } | { kind: 'unreadable' };

/**
 * Reads the clipboard for "Panodan Yapıştır": a trimmed address, or why there is none. The web
 * view's read (`readPage`) comes back empty when the clipboard's owner is not a GTK program
 * (xclip, a terminal, another toolkit), so an empty or failed read asks the shell
 * (`readShell`), which reads every text form. Unreadable only when neither could read.
 */
export async function readClipboardAddress(
  readPage: () => Promise<string>,
  readShell: () => Promise<string | null>,
): Promise<ClipboardRead> {
  let text = '';
  let read = false;
  try {
    text = await readPage();
    read = true;
  } catch {
    // The shell may still read it.
  }
  if (!text) {
    try {
      text = (await readShell()) ?? '';
      read = true;
    } catch {
      // An empty page read still counts as read.
    }
  }
  if (!read) return { kind: 'unreadable' };
  return text && looksLikeAddress(text) ? { kind: 'address', text: text.trim() } : { kind: 'not-address' };
}
