// The folder of a download, cut with an ellipsis, and its change button, which opens the folder
// picker at the shown folder. A chosen folder goes to `onChosen`; a dismissed picker changes
// nothing, a failing one shows "Klasör seçilemedi: …".
//
//   <FolderRow folder={folder} emptyText="Varsayılan Klasör Seçili Değil"
//              onChosen={(f) => { setFolder(f); saveDownloadDir(f); }} />
//   <FolderRow … buttonLabel="Gözat" />            (the settings tab)
import { chooseFolder } from '../downloads/folder';

export interface FolderRowProps {
  folder: string;
  /** Shown while the folder is empty. */
  emptyText: string;
  onChosen(folder: string): void;
  buttonLabel?: string;
}

export function FolderRow({ folder, emptyText, onChosen, buttonLabel = 'Değiştir' }: FolderRowProps) {
  const pick = async () => {
    const chosen = await chooseFolder(folder);
    if (chosen) onChosen(chosen);
  };
  return (
    <div className="flex items-center gap-2">
      <div
        data-folder
        title={folder || undefined}
        className={`min-w-0 flex-1 truncate rounded-lg border border-zinc-800 bg-zinc-950/70 px-3 py-2 font-mono text-xs ${
          folder ? 'text-zinc-200' : 'text-zinc-500 italic'
        }`}
      >
        {folder || emptyText}
      </div>
      <button
        type="button"
        onClick={() => void pick()}
        className="shrink-0 rounded-lg border border-teal-500/30 bg-teal-500/10 px-3 py-2 text-xs font-semibold text-teal-300 hover:bg-teal-500/20"
      >
        {buttonLabel}
      </button>
    </div>
  );
}
