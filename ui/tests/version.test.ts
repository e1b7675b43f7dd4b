import { readFileSync } from 'node:fs';
import { expect, it } from 'vitest';
import { APP_VERSION } from '../src/version';

const read = (path: string) => readFileSync(new URL(path, import.meta.url), 'utf8');

// The title bar's version pill must name the version the native side reports.
it('the page, its package and the native side carry one version', () => {
  const native = /kAppVersion = "([^"]+)"/.exec(read('../../src/version.hpp'))?.[1];
  expect(native).toBeDefined();
  expect(APP_VERSION).toBe(native);
  expect(JSON.parse(read('../package.json')).version).toBe(native);
});
