// Renders the logo (512 x 512 RGBA PNG) from the drawing below into public/logo.png.
// Run by hand after changing the drawing: node scripts/make-logo.mjs
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';

const svg = `
<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
  <defs>
    <linearGradient id="plate" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#12202c"/>
      <stop offset="1" stop-color="#070b10"/>
    </linearGradient>
    <linearGradient id="mark" x1="0" y1="0" x2="0.35" y2="1">
      <stop offset="0" stop-color="#5eead4"/>
      <stop offset="0.55" stop-color="#2dd4bf"/>
      <stop offset="1" stop-color="#0d9488"/>
    </linearGradient>
    <linearGradient id="tray" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#2dd4bf"/>
      <stop offset="1" stop-color="#34d399"/>
    </linearGradient>
  </defs>
  <rect x="16" y="16" width="480" height="480" rx="112" fill="url(#plate)"/>
  <rect x="17.5" y="17.5" width="477" height="477" rx="110.5" fill="none"
        stroke="#2dd4bf" stroke-opacity="0.35" stroke-width="3"/>
  <!-- the V, drawn as a falling arrow head -->
  <path d="M112 118 H188 L256 300 L324 118 H400 L292 380 H220 Z" fill="url(#mark)"/>
  <!-- the tray the download lands in -->
  <rect x="146" y="404" width="220" height="30" rx="15" fill="url(#tray)"/>
</svg>`;

const out = fileURLToPath(new URL('../public/logo.png', import.meta.url));
const { context, close } = await launchChromium();
try {
  const page = await context.newPage();
  await page.setViewportSize({ width: 512, height: 512 });
  await page.setContent(
    `<html><body style="margin:0;background:transparent">${svg}</body></html>`,
  );
  const png = await page.locator('svg').screenshot({ omitBackground: true });
  writeFileSync(out, png);
  console.log(`wrote ${out} (${png.length} bytes)`);
} finally {
  await close();
}
