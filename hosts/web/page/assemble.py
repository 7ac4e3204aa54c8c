#!/usr/bin/python3
"""Assembles the browser page (dist/web) from the built program, the packed data and the page sources.

Fonts are cut to the characters the game can draw (Windows-1252) and packed as WOFF2; every file that
does not change between builds only by name gets a content-hashed name (NAME.HASH.EXT) so that it can
be cached for good; index.html, the service worker and the manifest are written from their templates
with those names; every file that compresses gets a .br and a .gz beside it.

Usage: assemble.py --out DIR --page DIR --program DIR --data FILE --data-js FILE --icons DIR
                   --fonts LIST [--games FILE]
"""
import argparse
import gzip
import hashlib
import io
import json
import os
import shutil
import sys

try:
    import brotli
except ImportError:  # the .br files are left out; .gz is always there
    brotli = None

try:
    from fontTools import subset as ftsubset
    from fontTools.ttLib import TTFont
except ImportError:  # the fonts are served whole
    ftsubset = None
    TTFont = None

# The code points of Windows-1252, the code page of every text the game draws; the positions it leaves
# undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) hold nothing.
CP1252 = sorted({ord(bytes([b]).decode('cp1252')) for b in range(0x20, 0x100)
                 if b not in (0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D)})

HASH_DIGITS = 10
# Formats that are compressed already: a .br or .gz of them would only be larger.
COMPRESSED = ('.woff2', '.png', '.ico')


def unicode_range(points):
    """The CSS unicode-range of a sorted list of code points, in runs."""
    runs, start, last = [], points[0], points[0]
    for p in points[1:] + [None]:
        if p is not None and p == last + 1:
            last = p
            continue
        runs.append('U+%X' % start if start == last else 'U+%X-%X' % (start, last))
        if p is not None:
            start = last = p
    return ', '.join(runs)


def content_hash(data):
    return hashlib.sha256(data).hexdigest()[:HASH_DIGITS]


def hashed_name(name, data):
    stem, dot, ext = name.rpartition('.')
    return '%s.%s.%s' % (stem, content_hash(data), ext) if dot else '%s.%s' % (name, content_hash(data))


class Page:
    def __init__(self, out):
        self.out = out
        self.names = {}  # source name -> name in the page
        self.sizes = {}  # name in the page -> bytes
        self.fonts = []  # every face written: {url, family, font (a CSS font to load it with)}

    def write(self, name, data, hashed=True):
        final = hashed_name(name, data) if hashed else name
        path = os.path.join(self.out, final)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)
        self.names[name] = final
        self.sizes[final] = len(data)
        return final


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def face_of(path):
    """(family, weight, style) of a font file, from its own tables."""
    font = TTFont(path)
    names = font['name']
    family = names.getDebugName(16) or names.getDebugName(1)
    weight = font['OS/2'].usWeightClass if 'OS/2' in font else 400
    italic = bool(font['head'].macStyle & 2) or ('OS/2' in font and font['OS/2'].fsSelection & 1)
    return family, (700 if weight >= 600 else 400), ('italic' if italic else 'normal')


def cut_font(path):
    """The font cut to Windows-1252 as WOFF2 bytes (hinting dropped: browsers hint on their own)."""
    options = ftsubset.Options()
    options.flavor = 'woff2'
    options.hinting = False
    options.desubroutinize = True
    options.name_IDs = ['*']
    options.drop_tables = options.drop_tables + ['FFTM']  # a font tool's timestamps
    options.layout_features = ['kern', 'liga', 'clig', 'calt', 'ccmp', 'locl', 'mark', 'mkmk']
    font = ftsubset.load_font(path, options)
    cutter = ftsubset.Subsetter(options)
    cutter.populate(unicodes=CP1252)
    cutter.subset(font)
    buffer = io.BytesIO()
    ftsubset.save_font(font, buffer, options)
    return buffer.getvalue()


def fonts(page, list_file):
    """Writes the fonts; returns their @font-face rules and the faces to load before the start."""
    rules, first = [], []
    with open(list_file) as f:
        entries = [line.split() for line in f if line.strip() and not line.lstrip().startswith('#')]
    for entry in entries:
        path = entry[0]
        stem = os.path.splitext(os.path.basename(path))[0]
        if ftsubset is not None:
            family, weight, style = face_of(path)
            name = page.write('fonts/%s.woff2' % stem, cut_font(path))
            source = 'url(%s) format("woff2")' % name
        else:
            family, weight, style = entry_face(stem)
            name = page.write('fonts/' + os.path.basename(path), read(path))
            source = 'url(%s)' % name
        rules.append('@font-face { font-family: "%s"; src: %s; font-weight: %d; font-style: %s; '
                     'font-display: block; unicode-range: %s; }'
                     % (family, source, weight, style, unicode_range(CP1252)))
        face = {'url': name, 'family': family, 'font': '%s%s16px "%s"' % (
            'italic ' if style == 'italic' else '', 'bold ' if weight == 700 else '', family)}
        page.fonts.append(face)
        if 'first' in entry[1:]:
            first.append(face)
    return '\n'.join(rules) + '\n', first


def entry_face(stem):
    """(family, weight, style) from a file name such as LiberationSans-BoldItalic (no font tools)."""
    base, _, variant = stem.partition('-')
    family = {'LiberationSans': 'Liberation Sans', 'ComicNeue': 'Comic Neue', 'DejaVuSans': 'DejaVu Sans'}.get(base, base)
    return family, 700 if 'Bold' in variant else 400, 'italic' if ('Italic' in variant or 'Oblique' in variant) else 'normal'


def compress(root):
    """Writes NAME.br and NAME.gz beside every file that gets smaller for it."""
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith(('.br', '.gz')) or name.endswith(COMPRESSED):
                continue
            path = os.path.join(folder, name)
            data = read(path)
            packed = io.BytesIO()
            with gzip.GzipFile(fileobj=packed, mode='wb', compresslevel=9, mtime=0, filename='') as g:
                g.write(data)
            variants = [('.gz', packed.getvalue())]
            if brotli is not None:
                variants.append(('.br', brotli.compress(data, quality=11)))
            for suffix, body in variants:
                if len(body) < len(data):
                    with open(path + suffix, 'wb') as f:
                        f.write(body)


def main():
    args = argparse.ArgumentParser()
    for option in ('--out', '--page', '--program', '--data', '--data-js', '--icons', '--fonts'):
        args.add_argument(option, required=True)
    args.add_argument('--games')
    args = args.parse_args()

    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    page = Page(args.out)

    font_rules, first_fonts = fonts(page, args.fonts)
    css = page.write('page.css', (font_rules + read(os.path.join(args.page, 'page.css')).decode()).encode())
    page_js = page.write('page.js', read(os.path.join(args.page, 'page.js')))
    access_js = page.write('access.js', read(os.path.join(args.page, 'access.js')))
    program_js = page.write('gatewarden.js', read(os.path.join(args.program, 'gatewarden.js')))
    wasm = page.write('gatewarden.wasm', read(os.path.join(args.program, 'gatewarden.wasm')))
    data = page.write('gatewarden.data', read(args.data))
    data_js = page.write('gatewarden-data.js', read(args.data_js))
    icons = {}
    for icon in ('gatewarden-32.png', 'gatewarden-192.png', 'gatewarden-512.png', 'gatewarden-maskable-512.png'):
        icons[icon] = page.write('icons/' + icon, read(os.path.join(args.icons, icon)))
    if args.games:
        page.write('html/Games.html', read(args.games), hashed=False)

    manifest = {
        'id': './',
        'name': 'Gatewarden',
        'short_name': 'Gatewarden',
        'description': 'Sort the flying atoms into rooms of their own colour by sliding the holes in the walls.',
        'start_url': './',
        'scope': './',
        'display': 'standalone',
        'orientation': 'any',
        'background_color': '#303040',
        'theme_color': '#303040',
        'icons': [
            {'src': icons['gatewarden-192.png'], 'sizes': '192x192', 'type': 'image/png', 'purpose': 'any'},
            {'src': icons['gatewarden-512.png'], 'sizes': '512x512', 'type': 'image/png', 'purpose': 'any'},
            {'src': icons['gatewarden-maskable-512.png'], 'sizes': '512x512', 'type': 'image/png',
             'purpose': 'maskable'},
        ],
    }
    manifest_name = page.write('manifest.webmanifest', (json.dumps(manifest, indent=1) + '\n').encode())

    # What the start script fetches at once (in parallel) and how large each file is unpacked, for the
    # loading bar; the program finds its wasm and data under their hashed names through this table.
    start = {
        'scripts': [data_js, program_js],
        'wasm': wasm,
        'data': data,
        'files': {'gatewarden.wasm': wasm, 'gatewarden.data': data},
        'firstFonts': [f['font'] for f in first_fonts],
        'laterFonts': [f['font'] for f in page.fonts if f['family'] != 'DejaVu Sans'
                       and f['font'] not in [g['font'] for g in first_fonts]],
        'sizes': {name: page.sizes[name] for name in (data_js, program_js, wasm, data)},
        'serviceWorker': 'sw.js',
    }
    for f in first_fonts:
        start['sizes'][f['url']] = page.sizes[f['url']]
    preloads = ['<link rel="preload" href="%s" as="fetch" crossorigin>' % wasm,
                '<link rel="preload" href="%s" as="fetch" crossorigin>' % data]
    preloads += ['<link rel="preload" href="%s" as="font" type="font/woff2" crossorigin>' % f['url']
                 for f in first_fonts]
    preloads += ['<link rel="preload" href="%s" as="script">' % s for s in (data_js, program_js)]
    html = read(os.path.join(args.page, 'index.html')).decode()
    for key, value in (('@PRELOADS@', '\n'.join(preloads)), ('@MANIFEST@', manifest_name),
                       ('@ICON32@', icons['gatewarden-32.png']), ('@ICON192@', icons['gatewarden-192.png']),
                       ('@CSS@', css), ('@PAGEJS@', page_js), ('@ACCESSJS@', access_js),
                       ('@START@', json.dumps(start, separators=(',', ':')))):
        html = html.replace(key, value)
    page.write('index.html', html.encode(), hashed=False)

    # The service worker keeps every file of this build under a cache named by the build's hash.
    precache = ['./'] + sorted(n for n in page.sizes if n != 'index.html')
    build = content_hash('\n'.join(precache).encode())
    worker = read(os.path.join(args.page, 'sw.js')).decode()
    worker = worker.replace('@BUILD@', build).replace('@FILES@', json.dumps(precache, indent=1))
    page.write('sw.js', worker.encode(), hashed=False)

    compress(args.out)
    json.dump({'build': build, 'files': page.sizes}, sys.stdout, indent=1)
    sys.stdout.write('\n')


if __name__ == '__main__':
    main()
