// A static file server on 127.0.0.1 for the browser build: the tests start it on a port the system
// picks, and scripts/serve-web runs it for players (`node server.mjs DIR [--fonts LIST]`). It serves
// NAME.br or NAME.gz beside a file when the browser accepts that encoding, caches content-hashed names
// (NAME.HASH.EXT) for a year and everything else only after asking again.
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
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
  '.wav': 'audio/wav',
  '.webmanifest': 'application/manifest+json',
};

// A name that carries its content's hash never changes its content.
export const kHashedName = /\.[0-9a-f]{10}\.[A-Za-z0-9]+$/;

// The encodings an Accept-Encoding header allows ("br", "gzip"), best first; q=0 refuses one.
export function acceptedEncodings(header) {
  const allowed = new Map();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    allowed.set(name, q ? Number(q.slice(2)) > 0 : true);
  }
  const ok = (name) => (allowed.has(name) ? allowed.get(name) : allowed.get('*') === true);
  return ['br', 'gzip'].filter(ok);
}

export function cacheControlFor(name) {
  return kHashedName.test(name) ? 'public, max-age=31536000, immutable' : 'no-cache';
}

// The font files named in a list like hosts/web/page/fonts.txt, by file name.
export function fontMap(listFile) {
  const map = new Map();
  for (const line of fs.readFileSync(listFile, 'utf8').split('\n')) {
    const p = line.trim();
    const file = p.split(/\s+/)[0];
    if (file && !file.startsWith('#')) map.set(path.basename(file), file);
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
    const send = (encodings) => {
      const encoding = encodings[0];
      const suffix = { br: '.br', gzip: '.gz' }[encoding] || '';
      fs.readFile((file || '') + suffix, (error, body) => {
        if (error && encoding) {
          send(encodings.slice(1));
          return;
        }
        if (error) {
          res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
          return;
        }
        const headers = {
          'Content-Type': kTypes[path.extname(file).toLowerCase()] || 'application/octet-stream',
          'Cache-Control': cacheControlFor(file),
          'Vary': 'Accept-Encoding',
        };
        if (encoding) headers['Content-Encoding'] = encoding;
        res.writeHead(200, headers);
        res.end(req.method === 'HEAD' ? undefined : body);
      });
    };
    // A compressed copy is only looked for beside a file that exists.
    fs.stat(file || '', (error, info) => {
      if (error || !info.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      send([...acceptedEncodings(req.headers['accept-encoding']), null]);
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
