import { backendApi } from '../api/backend';
import { useAppStore } from '../store/useAppStore';

/**
 * Starts the page's loads and the automatic update check side by side and
 * subscribes the frame to the download events. Returns the function that ends the subscriptions; a
 * subscription that completes after that is ended at once.
 */
export function startFrame(): () => void {
  const store = useAppStore.getState();
  const settingsLoad = store.loadConfig();
  void store.refreshDependencies();
  void store.loadHistory();
  // Whether a found update is installed at once depends on the settings, so the decision
  // waits for their load.
  void store.checkUpdate(false, settingsLoad);

  let active = true;
  const unlisteners: Array<() => void> = [];
  const keep = (pending: Promise<() => void>) => {
    pending.then(
      (unlisten) => (active ? unlisteners.push(unlisten) : unlisten()),
      (err) => console.error('Olay aboneliği kurulamadı:', err),
    );
  };

  keep(
    backendApi.onDownloadProgress((progress) => {
      if (active) useAppStore.getState().setActiveProgress(progress);
    }),
  );
  keep(
    backendApi.onDownloadLog((message) => {
      if (active) useAppStore.getState().addLogMessage(message);
    }),
  );
  keep(
    backendApi.onDownloadComplete((item) => {
      if (!active) return;
      const s = useAppStore.getState();
      void s.loadHistory();
      s.addToast('success', `İndirme tamamlandı: ${item.title}`);
    }),
  );

  return () => {
    active = false;
    for (const unlisten of unlisteners.splice(0)) {
      try {
        unlisten();
      } catch {
        // one failing unlisten must not keep the others subscribed
      }
    }
  };
}
