// A static file server on 127.0.0.1 for the browser build: the tests start it on a port the system
// picks, and scripts/serve-web runs it for players (`node server.mjs DIR [--fonts LIST]`).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.wav': 'audio/wav',
};

// The font files named in a list like engine/platform/web/page/fonts.txt, by file name.
export function fontMap(listFile) {
  const map = new Map();
  for (const line of fs.readFileSync(listFile, 'utf8').split('\n')) {
    const p = line.trim();
    if (p && !p.startsWith('#')) map.set(path.basename(p), p);
  }
  return map;
}

// Serves `root`; /fonts/NAME comes from `fonts` (a Map name -> file) when given. Resolves to
// {server, url} once listening.
export function serve(root, { fonts = null, port = 0 } = {}) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    let file = null;
    if (fonts && pathname.startsWith('/fonts/')) file = fonts.get(pathname.slice(7)) || null;
    if (!file) {
      const local = path.resolve(base, '.' + (pathname.endsWith('/') ? pathname + 'index.html' : pathname));
      // Nothing outside the served folder.
      if (local === base || local.startsWith(base + path.sep)) file = local;
    }
    fs.readFile(file || '', (error, body) => {
      if (error) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      res.writeHead(200, {
        'Content-Type': kTypes[path.extname(file).toLowerCase()] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      res.end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const args = process.argv.slice(2);
  const root = args[0] || '.';
  const fontsAt = args.indexOf('--fonts');
  const fonts = fontsAt >= 0 ? fontMap(args[fontsAt + 1]) : null;
  const { url } = await serve(root, { fonts });
  console.log(`Gatewarden is served at ${url} (press Ctrl+C to stop)`);
}
