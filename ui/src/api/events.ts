import { errorText, post, type BridgeEvent } from './transport';

// The shell delivers only the events the page listens to. The page keeps its
// own handler sets and tells the shell once per event name: "event.listen" when
// the first handler arrives, "event.unlisten" when the last one leaves.

type Handler = (payload: unknown) => void;

const handlers = new Map<string, Set<Handler>>();
const subscriptions = new Map<string, Promise<void>>();

function subscription(event: string): Promise<void> {
  let pending = subscriptions.get(event);
  if (!pending) {
    pending = post({ kind: 'shell', op: 'event.listen', args: { event } }).then(() => undefined);
    subscriptions.set(event, pending);
    // A failed listen must not stick: the next subscriber asks again.
    pending.catch(() => {
      if (subscriptions.get(event) === pending) subscriptions.delete(event);
    });
  }
  return pending;
}

function release(event: string, handler: Handler, subscribed: boolean): void {
  const set = handlers.get(event);
  if (!set || !set.delete(handler) || set.size > 0) return;
  handlers.delete(event);
  subscriptions.delete(event);
  if (!subscribed) return;
  post({ kind: 'shell', op: 'event.unlisten', args: { event } }).catch((err) =>
    console.warn('event.unlisten', event, errorText(err)),
  );
}

/** Resolves, once the shell delivers the event, with the function that ends this subscription. */
export async function listen<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
  const wrapped: Handler = (payload) => handler(payload as T);
  let set = handlers.get(event);
  if (!set) handlers.set(event, (set = new Set()));
  set.add(wrapped);
  try {
    await subscription(event);
  } catch (err) {
    release(event, wrapped, false);
    throw errorText(err);
  }
  let done = false;
  return () => {
    if (done) return;
    done = true;
    release(event, wrapped, true);
  };
}

/** Hands one batch from the shell to the handlers, in emission order. */
export function deliverEvents(batch: BridgeEvent[]): void {
  if (!Array.isArray(batch)) return;
  for (const item of batch) {
    const set = item && handlers.get(item.event);
    if (!set) continue;
    for (const handler of [...set]) {
      try {
        handler(item.payload);
      } catch (err) {
        console.error(`"${item.event}" handler failed:`, err);
      }
    }
  }
}

/** Installs the shell's entry point for events, then tells the shell the page can take them. */
export function startBridge(): Promise<void> {
  window.__vantrel_events = deliverEvents;
  return post({ kind: 'ready' }).then(
    () => undefined,
    (err) => console.error('Köprü hazır bildirimi gönderilemedi:', errorText(err)),
  );
}
