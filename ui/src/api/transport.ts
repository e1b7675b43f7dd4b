// The one channel to the native side. Production posts to the WebKit message
// handler; tests put a recording transport in its place with setTransport.

export type BridgeMessage =
  | { kind: 'invoke'; cmd: string; args: Record<string, unknown> }
  | { kind: 'shell'; op: string; args: Record<string, unknown> }
  | { kind: 'ready' };

export interface Transport {
  post(message: BridgeMessage): Promise<unknown>;
}

export interface BridgeEvent {
  event: string;
  payload: unknown;
}

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { vantrel?: MessageHandler } };
    __vantrel_events?: (batch: BridgeEvent[]) => void;
  }
}

export const BRIDGE_MISSING_TEXT = 'Uygulama köprüsü bulunamadı';

export function webkitTransport(): Transport {
  return {
    post(message) {
      const handler = globalThis.window?.webkit?.messageHandlers?.vantrel;
      if (!handler) return Promise.reject(new Error(BRIDGE_MISSING_TEXT));
      return handler.postMessage(message);
    },
  };
}

let current: Transport = webkitTransport();

export function setTransport(transport: Transport): void {
  current = transport;
}

export function post(message: BridgeMessage): Promise<unknown> {
  try {
    return current.post(message);
  } catch (err) {
    return Promise.reject(err);
  }
}

/** A rejection reaches the page as text: an Error's message, a string as it is. */
export function errorText(err: unknown): string {
  if (err instanceof Error) return err.message;
  if (typeof err === 'string') return err;
  if (err && typeof err === 'object' && 'message' in err) {
    return String((err as { message: unknown }).message);
  }
  return String(err);
}
