import { useAppStore } from '../src/store/useAppStore';
import { setTransport, type BridgeMessage, type Transport } from '../src/api/transport';
import type { AppConfig } from '../src/api/types';
import settings from '../../tests/fixtures/settings.json';

type Answer = (message: BridgeMessage) => unknown;

/** A transport that records every message and answers through `answer` (a throw rejects). */
export class RecordingTransport implements Transport {
  messages: BridgeMessage[] = [];
  answer: Answer = () => null;

  post(message: BridgeMessage): Promise<unknown> {
    this.messages.push(message);
    try {
      return Promise.resolve(this.answer(message));
    } catch (err) {
      return Promise.reject(err);
    }
  }

  invoked(): string[] {
    return this.messages.flatMap((m) => (m.kind === 'invoke' ? [m.cmd] : []));
  }

  shellOps(): string[] {
    return this.messages.flatMap((m) => (m.kind === 'shell' ? [`${m.op} ${JSON.stringify(m.args)}`] : []));
  }
}

export function installRecording(): RecordingTransport {
  const transport = new RecordingTransport();
  setTransport(transport);
  return transport;
}

/** What each test begins from: the store as the page starts with it, and a recording bridge. */
export function freshStoreAndBridge(): RecordingTransport {
  useAppStore.setState(useAppStore.getInitialState(), true);
  return installRecording();
}

export const store = () => useAppStore.getState();
/** The toasts shown now, as [type, message]. */
export const toasts = () => store().toasts.map((t) => [t.type, t.message]);

/** Lets every settled promise run its continuations. */
export function settle(): Promise<void> {
  return new Promise((resolve) => setImmediate(resolve));
}

/** The settings the C++ tests and the frame check share, with `theme` in place of theirs. */
export function sampleConfig(theme = 'dark'): AppConfig {
  // any text, as a file edited by hand may hold
  return { ...(settings as AppConfig), theme: theme as AppConfig['theme'] };
}
