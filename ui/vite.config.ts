import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The shell embeds the build output as a fixed table of four assets: the page,
// one script, one stylesheet and the logo. Everything below keeps it that way.
export default defineConfig({
  plugins: [react(), tailwindcss()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    cssCodeSplit: false,
    // Inline data URLs would hide assets inside the bundle; the logo is served
    // from public/ as its own file.
    assetsInlineLimit: 0,
    // The module-preload polyfill is only needed for split chunks, of which there are none.
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: { codeSplitting: false },
    },
  },
  test: {
    include: ['tests/**/*.test.ts'],
    environment: 'node',
  },
});
