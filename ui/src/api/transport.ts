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
export const INVALID_ANSWER_TEXT = 'Köprüden geçersiz yanıt geldi';
export const UNSENDABLE_TEXT = 'Köprüye gönderilemeyen değer';
/** Deeper nesting than any message of the page needs; the shell would never answer it. */
export const MAX_MESSAGE_DEPTH = 32;

/** The shell answers with JSON text, so that members keep the order the core wrote them in. */
function parseAnswer(answer: unknown): unknown {
  if (typeof answer !== 'string') return answer;
  try {
    return JSON.parse(answer);
  } catch {
    throw new Error(INVALID_ANSWER_TEXT);
  }
}

export function webkitTransport(): Transport {
  return {
    post(message) {
      const handler = globalThis.window?.webkit?.messageHandlers?.vantrel;
      if (!handler) return Promise.reject(new Error(BRIDGE_MISSING_TEXT));
      return handler.postMessage(message).then(parseAnswer);
    },
  };
}

/**
 * Why `value` cannot travel to the shell as JSON, or null when it can. The message handler
 * would never settle the call for a function, a symbol, a cycle or a too deep nesting.
 */
function unsendable(value: unknown, path: string, depth: number, open: Set<object>): string | null {
  switch (typeof value) {
    case 'function':
      return `${path}: fonksiyon`;
    case 'symbol':
      return `${path}: sembol`;
    case 'bigint':
      return `${path}: BigInt`;
    case 'object':
      break;
    default:
      return null;
  }
  if (value === null) return null;
  if (depth > MAX_MESSAGE_DEPTH) return `${path}: iç içe geçme çok derin`;
  if (open.has(value)) return `${path}: döngüsel başvuru`;
  open.add(value);
  try {
    const entries = Array.isArray(value) ? value.entries() : Object.entries(value);
    for (const [key, item] of entries) {
      const why = unsendable(item, `${path}.${String(key)}`, depth + 1, open);
      if (why) return why;
    }
    return null;
  } finally {
    open.delete(value);
  }
}

let current: Transport = webkitTransport();

export function setTransport(transport: Transport): void {
  current = transport;
}

export function post(message: BridgeMessage): Promise<unknown> {
  const why = unsendable(message, 'message', 0, new Set());
  if (why) return Promise.reject(new Error(`${UNSENDABLE_TEXT}: ${why}`));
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
