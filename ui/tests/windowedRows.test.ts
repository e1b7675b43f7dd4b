import { describe, expect, it } from 'vitest';
import { rowWindow } from '../src/components/windowedRows';

describe('rows in view', () => {
  const shape = { stride: 78, view: 500, overscan: 3 };
  it.each([
    // count, scrollTop, first, last
    [200, 0, 0, 10], // the top: 7 rows in view and 3 below
    [200, 780, 7, 20], // row 10 at the top, 3 more each side
    [200, 15100, 190, 200], // scrolled to the end
    [200, 99999, 190, 200], // an offset past the end draws the end
    [25, 15100, 15, 25], // the list shrank under an offset taken when it was long
    [2, 300, 0, 2], // shorter than the view
    [0, 0, 0, 0],
  ])('%i rows at offset %i draw rows %i to %i', (count, scrollTop, first, last) => {
    expect(rowWindow(count, scrollTop, shape)).toEqual({ first, last, height: count * 78 });
  });
});
