// Which rows of a long scrolling list of equal-height rows to draw: those in view and a few
// around them. Drawing only these keeps a change to the list (a search, a status) as cheap with
// hundreds of rows as with ten, since the web view restyles, lays out and paints what exists.
//
//   const rows = useWindowedRows(items.length, { stride: 78, view: 500, overscan: 4 });
//   <div ref={rows.box} onScroll={rows.onScroll} className="max-h-[500px] overflow-y-auto">
//     <ul className="relative" style={{ height: rows.height }}>
//       {items.slice(rows.first, rows.last).map(...)}   (each row absolute at its index * stride)
//     </ul>
//   </div>
import { useLayoutEffect, useRef, useState, type RefObject, type UIEvent } from 'react';

export interface RowWindowShape {
  /** px from the top of one row to the top of the next (its height and any gap). */
  stride: number;
  /** px, the largest height the scrolling box shows. */
  view: number;
  /** Rows drawn beyond each edge of the view. */
  overscan: number;
}

export interface RowWindow {
  /** The first row drawn and one past the last. */
  first: number;
  last: number;
  /** px, the height of the whole list. */
  height: number;
}

/**
 * The rows to draw at `scrollTop`. A list that has just become shorter may still report its
 * old offset until the box scrolls back, so the offset is first held to what the new list
 * allows, as the box itself will: the view never lands past the end and draws nothing.
 */
export function rowWindow(count: number, scrollTop: number, { stride, view, overscan }: RowWindowShape): RowWindow {
  const height = count * stride;
  const top = Math.max(0, Math.min(scrollTop, height - view));
  return {
    first: Math.max(0, Math.floor(top / stride) - overscan),
    last: Math.min(count, Math.ceil((top + view) / stride) + overscan),
    height,
  };
}

export interface WindowedRows extends RowWindow {
  /** The scrolling box. */
  box: RefObject<HTMLDivElement | null>;
  onScroll: (e: UIEvent<HTMLElement>) => void;
}

export function useWindowedRows(count: number, shape: RowWindowShape): WindowedRows {
  const box = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  // The box moves without a scroll event of ours when the list under it shrinks or the box is
  // hidden: take its offset after each change, before it is painted.
  useLayoutEffect(() => {
    const offset = box.current?.scrollTop ?? 0;
    if (offset !== scrollTop) setScrollTop(offset);
  });
  return { ...rowWindow(count, scrollTop, shape), box, onScroll: (e) => setScrollTop(e.currentTarget.scrollTop) };
}
