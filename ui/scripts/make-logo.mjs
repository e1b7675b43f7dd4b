// Renders the logo from the drawing below, as RGBA PNGs in public/:
//   logo.png     512 x 512: the document's icon, and the picture the window icons and icons/
//                are made from (the shell scales it to 16 to 128; `--target icons` writes icons/)
//   logo-56.png  56 x 56: the title bar draws the logo at 28 pixels, so twice that covers a
//                doubled screen; the large picture there cost about 2 MiB of decoded image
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

const { context, close } = await launchChromium();
try {
  const page = await context.newPage();
  for (const [name, size] of [['logo.png', 512], ['logo-56.png', 56]]) {
    const out = fileURLToPath(new URL(`../public/${name}`, import.meta.url));
    await page.setViewportSize({ width: size, height: size });
    // Drawn at its own size, not scaled down from the large picture: the small one stays sharp.
    await page.setContent(
      `<html><body style="margin:0;background:transparent">${svg.replace(
        'width="512" height="512"',
        `width="${size}" height="${size}"`,
      )}</body></html>`,
    );
    const png = await page.locator('svg').screenshot({ omitBackground: true });
    writeFileSync(out, png);
    console.log(`wrote ${out} (${png.length} bytes)`);
  }
} finally {
  await close();
}
