// Shared set-up of the browser tests: where the builds are, Debian's Chromium launched headless through
// playwright-core, and a page served from 127.0.0.1 at a port the system picks.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve, fontMap } from './server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
// The wasm build tree (its web-probe/ folder) and the assembled page (dist/web), as scripts/test-web
// makes them; both may be moved with the environment.
export const buildDir = path.resolve(process.env.GW_WEB_BUILD || path.join(root, 'build/web/wasm'));
export const distDir = path.resolve(process.env.GW_WEB_DIST || path.join(root, 'dist/web'));
export const chromiumPath = process.env.GW_CHROMIUM || '/usr/bin/chromium';
export const fonts = fontMap(path.join(root, 'hosts/web/page/fonts.txt'));

// Why the browser tests cannot run here, or null when they can. With GW_WEB_REQUIRE set (scripts/test-web,
// right after building) a missing build is an error instead.
export function missing(folder, file) {
  if (!fs.existsSync(chromiumPath)) return `${chromiumPath} is not installed`;
  if (!fs.existsSync(path.join(folder, file))) {
    if (process.env.GW_WEB_REQUIRE) throw new Error(`${path.join(folder, file)} is not built`);
    return `${path.join(folder, file)} is not built`;
  }
  return null;
}

// The page's file whose name is NAME.HASH.EXT (content-hashed by scripts/build-web), or null.
export function hashedFile(folder, name, ext) {
  const pattern = new RegExp(`^${name.replace(/[.-]/g, '\\$&')}\\.[0-9a-f]{10}\\.${ext}$`);
  const found = fs.existsSync(folder) ? fs.readdirSync(folder).find((f) => pattern.test(f)) : null;
  return found ? path.join(folder, found) : null;
}

// Starts a server for `folder` and a headless Chromium with a profile of its own; `close()` ends both.
// `options` go to the browser context (serviceWorkers: 'block' lets page.route see every request).
export async function open(folder, options = {}) {
  const { server, url } = await serve(folder, { fonts });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gw-chromium-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
  // Chromium's sandbox refuses to start as root.
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath, headless: true, args, viewport: { width: 1024, height: 768 }, ...options,
  });
  const close = async () => {
    await context.close().catch(() => {});
    await new Promise((resolve) => server.close(resolve));
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, url, close, profile };
}

// Starts the results server `binary` on a free port of 127.0.0.1 with the database `db` and the browser
// build under /play/; resolves to its process and address once it says where it listens.
export function startResults(binary, db) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, ['--listen', '127.0.0.1:0', '--db', db, '--web', distDir], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`gwresults ended (${code}) before it listened`)));
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/listening on (http:\/\/[^\s]+)/);
      if (m) resolve({ child, address: m[1].replace(/\/$/, '') });
    });
  });
}
