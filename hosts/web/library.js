// The page side of the browser backend: canvases, text through canvas fillText, presenting, sound,
// new tabs, message boxes, the progress storage and input listeners, linked with --js-library.
//
// Every entry is called from C++ on the page's one thread and returns without waiting; results that
// the browser delivers later (a decoded sound, a synced storage, a dismissed box) come back through
// C function pointers. Page elements live in the element with id "gw-screen",
// which the page scales as a whole (window.GatewardenPage.scale).

mergeInto(LibraryManager.library, {
  // Emscripten copies this object into the program as source text, where a Map would turn into {}:
  // the Maps are made when the program starts.
  $GW__postset: 'GW.windows = new Map(); GW.fontCache = new Map(); GW.sounds = new Map();',
  $GW: {
    windows: null,       // window id -> {frame, canvas, ctx, inset}
    textCanvas: null,
    textCtx: null,
    fontCache: null,       // CSS font -> {ascent, descent} at 100 px
    audio: null,
    sounds: null,          // path -> AudioBuffer
    soundBusy: false,
    boxes: [],             // message boxes waiting to be shown, the first one on screen
    storageReady: false,
    storageFailed: false,
    syncing: false,
    syncAgain: [],
    capture: 0,
    layout: 0,             // counts the changes that may have moved a window on the page

    screen: function () {
      return document.getElementById('gw-screen') || document.body;
    },
    scale: function () {
      var page = window.GatewardenPage;
      return page && page.scale > 0 ? page.scale : 1;
    },
    context: function () {
      if (!GW.textCtx) {
        GW.textCanvas = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(64, 64)
                                                               : document.createElement('canvas');
        GW.textCtx = GW.textCanvas.getContext('2d', {willReadFrequently: true});
      }
      return GW.textCtx;
    },
    font: function (family, px, bold, italic) {
      return (italic ? 'italic ' : '') + (bold ? 'bold ' : '') + px + 'px ' + family;
    },
    // Runs `f` on the next turn of the page's message loop (a message to itself, which is neither
    // clamped like nested timers nor slowed like animation frames).
    nextTurn: function (f) {
      if (!GW.turnPort) {
        var channel = new MessageChannel();
        GW.turns = [];
        channel.port1.onmessage = function () {
          var next = GW.turns.shift();
          if (next) next();
        };
        GW.turnPort = channel.port2;
      }
      GW.turns.push(f);
      GW.turnPort.postMessage(0);
    },
    // The game's icon, drawn as the desktop's is: a wall with an open door between two atoms on a
    // rounded tile.
    iconUrl: function () {
      var atom = function (id, cx, light, base, shade) {
        return '<radialGradient id="' + id + '" cx="0.34" cy="0.3" r="0.75"><stop offset="0" stop-color="' + light +
            '"/><stop offset="0.5" stop-color="' + base + '"/><stop offset="1" stop-color="' + shade +
            '"/></radialGradient><circle cx="' + cx + '" cy="16" r="5.8" fill="url(#' + id + ')" stroke="' + shade +
            '" stroke-width="0.8"/>';
      };
      var svg = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">' +
          '<linearGradient id="t" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#d9d9ff"/>' +
          '<stop offset="1" stop-color="#b1b1eb"/></linearGradient>' +
          '<rect x="1" y="1" width="30" height="30" rx="7" fill="url(#t)" stroke="#353886" stroke-width="1.5"/>' +
          '<rect x="13.5" y="2.5" width="5" height="8.5" fill="#353886"/><rect x="13.5" y="21" width="5" height="8.5" fill="#353886"/>' +
          '<rect x="11.5" y="9.5" width="9" height="3" fill="#d19c2b"/><rect x="11.5" y="19.5" width="9" height="3" fill="#d19c2b"/>' +
          atom('a', 7.5, '#ec9c9a', '#d82e2a', '#771917') + atom('b', 24.5, '#96a0d8', '#223cb0', '#132161') + '</svg>';
      return 'data:image/svg+xml,' + encodeURIComponent(svg);
    },
    // The strip of a minimised window is the bottom GW.kStripHeight CSS pixels of the page. While one is
    // shown the page's root carries that height as --gw-strip-height, so that the page's own controls
    // at the bottom (page.css) move up above it instead of covering it.
    kStripHeight: 44,
    stripsChanged: function () {
      var any = false;
      GW.windows.forEach(function (w) { if (w.strip) any = true; });
      var root = document.documentElement.style;
      if (any) root.setProperty('--gw-strip-height', GW.kStripHeight + 'px');
      else root.removeProperty('--gw-strip-height');
    },
    // Resumes the sound output on the first press or key: browsers start it suspended until the
    // player has touched the page.
    wakeAudio: function () {
      if (GW.audio && GW.audio.state === 'suspended') GW.audio.resume();
    },
  },

  // ---- Text ----

  // Ascent and descent of the face at 100 px, written as two doubles to `out`.
  gw_js_font_metrics__deps: ['$GW'],
  gw_js_font_metrics: function (familyPtr, bold, italic, out) {
    var font = GW.font(UTF8ToString(familyPtr), 100, bold, italic);
    var m = GW.fontCache.get(font);
    if (!m) {
      var ctx = GW.context();
      ctx.font = font;
      var tm = ctx.measureText('Hg');
      m = {ascent: tm.fontBoundingBoxAscent, descent: tm.fontBoundingBoxDescent};
      if (!(m.ascent > 0)) m = {ascent: tm.actualBoundingBoxAscent || 80, descent: tm.actualBoundingBoxDescent || 20};
      GW.fontCache.set(font, m);
    }
    HEAPF64[out >> 3] = m.ascent;
    HEAPF64[(out >> 3) + 1] = m.descent;
  },

  // The advance width in pixels of UTF-8 text in the font.
  gw_js_text_width__deps: ['$GW'],
  gw_js_text_width: function (familyPtr, px, bold, italic, textPtr) {
    var ctx = GW.context();
    ctx.font = GW.font(UTF8ToString(familyPtr), px, bold, italic);
    return ctx.measureText(UTF8ToString(textPtr)).width;
  },

  // Draws UTF-8 text with its baseline at row `baseline` of a box of w x h pixels and writes the
  // coverage (alpha, one byte per pixel) of the part (sx, sy, sw, sh) of the box to `out`.
  gw_js_text_coverage__deps: ['$GW'],
  gw_js_text_coverage: function (familyPtr, px, bold, italic, textPtr, w, h, baseline, sx, sy, sw, sh, out) {
    var ctx = GW.context();
    var canvas = GW.textCanvas;
    if (canvas.width < w || canvas.height < h) {
      canvas.width = Math.max(canvas.width, w);
      canvas.height = Math.max(canvas.height, h);
    }
    ctx.clearRect(0, 0, w, h);
    ctx.font = GW.font(UTF8ToString(familyPtr), px, bold, italic);
    ctx.textBaseline = 'alphabetic';
    ctx.fillStyle = '#fff';
    ctx.fillText(UTF8ToString(textPtr), 0, baseline);
    var data = ctx.getImageData(sx, sy, sw, sh).data;
    for (var i = 0, n = sw * sh; i < n; ++i) HEAPU8[out + i] = data[4 * i + 3];
  },

  // ---- Windows and presenting ----

  // A frame element with a canvas for the client area, at outer (x, y) of the screen, hidden.
  gw_js_window_create__deps: ['$GW'],
  gw_js_window_create: function (id, x, y, outerW, outerH, inset, clientW, clientH, background, framed) {
    var frame = document.createElement('div');
    frame.className = 'gw-window' + (framed ? ' gw-framed' : '');
    frame.style.cssText = 'position:absolute;display:none;box-sizing:border-box;left:' + x + 'px;top:' + y +
        'px;width:' + outerW + 'px;height:' + outerH + 'px;padding:' + inset + 'px;background:rgb(' +
        (background & 255) + ',' + ((background >> 8) & 255) + ',' + ((background >> 16) & 255) + ')';
    var canvas = document.createElement('canvas');
    canvas.width = clientW;
    canvas.height = clientH;
    canvas.className = 'gw-client';
    canvas.dataset.gwWindow = String(id);
    canvas.style.cssText = 'display:block;width:' + clientW + 'px;height:' + clientH + 'px';
    frame.appendChild(canvas);
    GW.screen().appendChild(frame);
    GW.windows.set(id, {frame: frame, canvas: canvas, ctx: canvas.getContext('2d'), inset: inset});
    GW.layout++;
    if (Module['onWindowCreated']) Module['onWindowCreated'](id, canvas);
  },

  gw_js_window_update__deps: ['$GW'],
  gw_js_window_update: function (id, x, y, shown, zIndex, enabled) {
    var w = GW.windows.get(id);
    if (!w) return;
    w.frame.style.left = x + 'px';
    w.frame.style.top = y + 'px';
    w.frame.style.display = shown ? 'block' : 'none';
    w.frame.style.zIndex = String(zIndex);
    w.frame.classList.toggle('gw-disabled', !enabled);
    GW.layout++;
  },

  gw_js_window_destroy__deps: ['$GW'],
  gw_js_window_destroy: function (id) {
    var w = GW.windows.get(id);
    if (!w) return;
    if (w.strip) w.strip.remove();
    w.strip = null;
    GW.stripsChanged();
    w.frame.remove();
    GW.windows.delete(id);
    GW.layout++;
    if (GW.capture === id) GW.capture = 0;
  },

  // A minimised window (1) becomes a strip at the bottom of the page with the game's icon and the
  // window's caption, which has the keyboard focus; a click, a tap, or Enter or Space on it restores
  // the window (_gw_web_restore). Restored (0), the strip goes.
  gw_js_window_minimised__deps: ['$GW'],
  gw_js_window_minimised: function (id, minimised, captionPtr) {
    var w = GW.windows.get(id);
    if (!w) return;
    if (!minimised) {
      if (w.strip) w.strip.remove();
      w.strip = null;
      GW.stripsChanged();
      return;
    }
    if (w.strip) return;
    var caption = UTF8ToString(captionPtr) || document.title || 'Gatewarden';
    var strip = document.createElement('button');
    strip.type = 'button';
    strip.className = 'gw-strip';
    strip.dataset.gwStrip = String(id);
    strip.title = 'Restore ' + caption;
    strip.setAttribute('aria-label', 'Restore ' + caption);
    strip.style.cssText = 'position:fixed;left:0;right:0;bottom:0;z-index:900;display:flex;align-items:center;' +
        'gap:10px;height:' + GW.kStripHeight + 'px;padding:0 14px;margin:0;border:0;border-top:1px solid #6a6a90;' +
        'background:#e4e4f4;color:#1a1a40;font:bold 17px "DejaVu Sans",sans-serif;text-align:left;cursor:pointer;' +
        'touch-action:manipulation';
    var icon = document.createElement('img');
    icon.alt = '';
    icon.width = icon.height = 32;
    icon.src = GW.iconUrl();
    var text = document.createElement('span');
    text.textContent = caption;
    strip.appendChild(icon);
    strip.appendChild(text);
    strip.addEventListener('click', function (e) {
      e.preventDefault();
      _gw_web_restore(id);
    });
    document.body.appendChild(strip);
    w.strip = strip;
    GW.stripsChanged();
    strip.focus();
  },

  // Puts `count` rectangles (x, y, w, h as four int32 each, at `rects` on the heap) of the fullW x fullH
  // RGBA picture at `rgba` on the heap at the same places of the window's canvas, in one call from the
  // program. The ImageData over the picture is kept while the heap and the picture stay where they
  // are, and views the heap directly: no copy on the page side.
  gw_js_present_regions__deps: ['$GW'],
  gw_js_present_regions: function (id, rgba, fullW, fullH, rects, count) {
    var win = GW.windows.get(id);
    if (!win) return;
    var image = win.presented;
    if (!image || image.data.buffer !== HEAPU8.buffer || win.presentedAt !== rgba || image.width !== fullW ||
        image.height !== fullH) {
      image = win.presented = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, fullW * fullH * 4), fullW, fullH);
      win.presentedAt = rgba;
    }
    for (var i = 0, at = rects >> 2; i < count; ++i, at += 4)
      win.ctx.putImageData(image, 0, 0, HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]);
  },

  // ---- Sound ----

  // Plays the wave file at `pathPtr` of the program's file system unless a sound is playing (or still
  // being decoded); a missing or undecodable file is silent.
  gw_js_play_wave__deps: ['$GW', '$FS'],
  gw_js_play_wave: function (pathPtr) {
    // The page's sound button turns every sound off (window.GatewardenPage.muted).
    if (GW.soundBusy || (window.GatewardenPage && window.GatewardenPage.muted)) return;
    var path = UTF8ToString(pathPtr);
    var AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return;
    if (!GW.audio) GW.audio = new AudioContextClass();
    var start = function (buffer) {
      var source = GW.audio.createBufferSource();
      source.buffer = buffer;
      source.connect(GW.audio.destination);
      source.onended = function () { GW.soundBusy = false; };
      source.start();
    };
    var cached = GW.sounds.get(path);
    GW.soundBusy = true;
    if (cached) {
      start(cached);
      return;
    }
    var bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      GW.soundBusy = false;
      return;
    }
    GW.audio.decodeAudioData(bytes.slice().buffer).then(function (buffer) {
      GW.sounds.set(path, buffer);
      start(buffer);
    }, function () { GW.soundBusy = false; });
  },

  // ---- Shell ----

  // Opens an address in a new tab; a relative one is taken relative to the page. Only web addresses
  // are opened (no script or data addresses). Returns 1 when the browser made the tab.
  gw_js_shell_open: function (targetPtr) {
    var target = UTF8ToString(targetPtr).replace(/\\/g, '/');
    var url;
    try {
      url = new URL(target, document.baseURI);
    } catch (e) {
      return 0;
    }
    if (url.protocol !== 'http:' && url.protocol !== 'https:') return 0;
    if (Module['onShellOpen']) Module['onShellOpen'](url.href);
    var tab = window.open(url.href, '_blank');
    if (!tab) return 0;
    try { tab.opener = null; } catch (e) {}
    return 1;
  },

  // POSTs a copy of the body with fetch, aborted after timeoutMs; done(arg, status, answer, size) is
  // called once from the event loop, status 0 when no answer came. The answer's bytes live only for the
  // call.
  gw_js_http_post__deps: ['malloc', 'free'],
  gw_js_http_post: function (addressPtr, typePtr, bodyPtr, size, timeoutMs, done, arg) {
    var address = UTF8ToString(addressPtr);
    var type = UTF8ToString(typePtr);
    var body = HEAPU8.slice(bodyPtr, bodyPtr + size);
    var finish = function (status, bytes) {
      var ptr = 0;
      if (bytes && bytes.length) {
        ptr = _malloc(bytes.length);
        HEAPU8.set(bytes, ptr);
      }
      {{{ makeDynCall('viiii', 'done') }}}(arg, status, ptr, bytes ? bytes.length : 0);
      if (ptr) _free(ptr);
    };
    var controller = typeof AbortController !== 'undefined' ? new AbortController() : null;
    var timer = setTimeout(function () { if (controller) controller.abort(); }, timeoutMs);
    var url;
    try {
      url = new URL(address, document.baseURI);
    } catch (e) {
      clearTimeout(timer);
      setTimeout(function () { finish(0, null); }, 0);
      return;
    }
    fetch(url.href, {method: 'POST', headers: {'Content-Type': type}, body: body, credentials: 'omit',
                     signal: controller ? controller.signal : undefined})
      .then(function (response) {
        return response.arrayBuffer().then(function (buffer) {
          clearTimeout(timer);
          finish(response.status, new Uint8Array(buffer).subarray(0, 1 << 20));
        });
      })
      .catch(function () {
        clearTimeout(timer);
        finish(0, null);
      });
  },

  // Shows a message box as a page element above every window and returns at once; `done(arg)` is
  // called when the player dismisses it (0 for none). Boxes shown while one is open wait their turn.
  // `select` characters from the start of the text are selected when the box shows (0 for none).
  $gwShowBox__deps: ['$GW'],
  $gwShowBox: function (text, caption, done, arg, select) {
    GW.boxes.push({text: text, caption: caption, done: done, arg: arg, select: select});
    if (GW.boxes.length > 1) return;
    var showNext = function () {
      var box = GW.boxes[0];
      var element = document.createElement('div');
      element.className = 'gw-message';
      element.setAttribute('role', 'alertdialog');
      var caption = document.createElement('div');
      caption.className = 'gw-message-caption';
      caption.textContent = box.caption || document.title || 'Gatewarden';
      var text = document.createElement('div');
      text.className = 'gw-message-text';
      text.textContent = box.text;
      var ok = document.createElement('button');
      ok.textContent = 'OK';
      ok.className = 'gw-message-ok';
      element.appendChild(caption);
      element.appendChild(text);
      element.appendChild(ok);
      document.body.appendChild(element);
      var close = function () {
        element.remove();
        GW.boxes.shift();
        if (box.done) {{{ makeDynCall('vi', 'box.done') }}}(box.arg);
        if (GW.boxes.length) showNext();
      };
      ok.addEventListener('click', close);
      element.addEventListener('keydown', function (e) {
        if (e.key === 'Enter' || e.key === 'Escape' || e.key === ' ') {
          e.preventDefault();
          close();
        }
        e.stopPropagation();
      });
      ok.focus();
      if (box.select > 0 && text.firstChild) {
        var range = document.createRange();
        range.setStart(text.firstChild, 0);
        range.setEnd(text.firstChild, Math.min(box.select, box.text.length));
        var selection = window.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
      }
    };
    showNext();
  },

  gw_js_message_box__deps: ['$gwShowBox'],
  gw_js_message_box: function (textPtr, captionPtr, done, arg) {
    gwShowBox(UTF8ToString(textPtr), UTF8ToString(captionPtr), done, arg, 0);
  },

  // Offers a text for the player to pass on: copies it to the clipboard and shows it in a message box
  // that says so. Where the browser refuses the clipboard (no permission, a page that is not secure, no
  // clipboard at all), the box says that instead and shows the text selected, ready to be copied by hand.
  gw_js_share_text__deps: ['$gwShowBox'],
  gw_js_share_text: function (textPtr, captionPtr) {
    var text = UTF8ToString(textPtr);
    var caption = UTF8ToString(captionPtr);
    var show = function (copied) {
      gwShowBox(text + '\n\n' + (copied ? 'Copied to the clipboard.'
                                       : 'The browser did not let the game copy this: select it and copy it.'),
                caption, 0, 0, copied ? 0 : text.length);
    };
    var clipboard = navigator.clipboard;
    if (!clipboard || typeof clipboard.writeText !== 'function') {
      show(false);
      return;
    }
    try {
      clipboard.writeText(text).then(function () { show(true); }, function () { show(false); });
    } catch (e) {
      show(false);
    }
  },

  // ---- Progress storage ----

  // Keeps the browser's storage to its word: every sync settles (an aborted or failed IndexedDB
  // transaction, or none at all within kSyncLimitMs, is "not kept"), and records of any shape read back
  // as files the program can judge instead of stopping the storage or throwing.
  $GWStorage__deps: ['$FS', '$IDBFS'],
  $GWStorage: {
    kSyncLimitMs: 4000,  // settled well within the 5 s a failed save may take to be reported
    installed: false,
    current: null,       // the sync under way: {failed, abort()}

    // A record's timestamp as a date; a missing or unreadable one counts as the oldest possible.
    when: function (t) {
      return t instanceof Date && !isNaN(t.getTime()) ? t : new Date(0);
    },

    install: function () {
      if (GWStorage.installed) return;
      GWStorage.installed = true;
      // Timestamps read for comparing are dates, whatever the record holds.
      var remoteSet = IDBFS.getRemoteSet;
      IDBFS.getRemoteSet = function (mount, callback) {
        remoteSet(mount, function (error, set) {
          if (!error && set && set.entries) {
            Object.keys(set.entries).forEach(function (key) {
              set.entries[key].timestamp = GWStorage.when(set.entries[key].timestamp);
            });
          }
          callback(error, set);
        });
      };
      // A record that is neither a folder nor a file with contents becomes an empty file: a damaged
      // progress file, which the program replaces at the next save.
      var storeLocal = IDBFS.storeLocalEntry;
      IDBFS.storeLocalEntry = function (path, entry, callback) {
        var shaped = entry !== null && typeof entry === 'object' && typeof entry.mode === 'number' &&
                     (FS.isDir(entry.mode) || (FS.isFile(entry.mode) && ArrayBuffer.isView(entry.contents)));
        if (shaped) {
          var fixed = { timestamp: GWStorage.when(entry.timestamp), mode: entry.mode, contents: entry.contents };
          return storeLocal(path, fixed, callback);
        }
        try {
          var stamp = GWStorage.when(entry && entry.timestamp);
          FS.writeFile(path, new Uint8Array(0));
          FS.utime(path, stamp.getTime(), stamp.getTime());
        } catch (e) {
          return callback(e);
        }
        callback(null);
      };
      // Every write transaction reports its end to the sync that started it: an abort (a full quota,
      // a closed database) fails it at once, an error inside it fails it even if the rest commits.
      var getDB = IDBFS.getDB;
      IDBFS.getDB = function (name, callback) {
        getDB(name, function (error, db) {
          if (!error && db && !db.gwWatched) {
            db.gwWatched = true;
            var transaction = db.transaction;
            db.transaction = function (stores, mode) {
              var t = transaction.apply(db, arguments);
              var sync = GWStorage.current;
              if (sync && mode === 'readwrite') {
                t.addEventListener('error', function () { sync.failed = true; });
                t.addEventListener('abort', function () { sync.abort(); });
              }
              return t;
            };
          }
          callback(error, db);
        });
      };
    },
  },

  // Mounts the browser's storage at `dirPtr` and loads what it holds; `done(arg, ok)` tells whether
  // the storage is there. A browser that refuses it (private mode, no IndexedDB) answers 0.
  gw_js_storage_open__deps: ['$GW', '$FS', '$IDBFS', '$GWStorage'],
  gw_js_storage_open: function (dirPtr, done, arg) {
    var dir = UTF8ToString(dirPtr);
    var finish = function (ok) {
      GW.storageReady = ok;
      GW.storageFailed = !ok;
      {{{ makeDynCall('vii', 'done') }}}(arg, ok ? 1 : 0);
    };
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
      GWStorage.install();
      try { FS.mkdir(dir); } catch (e) {}
      FS.mount(IDBFS, {}, dir);
      FS.syncfs(true, function (error) { finish(!error); });
    } catch (e) {
      finish(false);
    }
  },

  // Writes the storage's files to the browser; `done(arg, ok)` once they are there, 0 when the browser
  // refused them or did not answer within GWStorage.kSyncLimitMs. A sync asked for while one runs
  // starts after it, so every caller's data is covered.
  gw_js_storage_sync__deps: ['$GW', '$FS', '$GWStorage'],
  gw_js_storage_sync: function (done, arg) {
    if (!GW.storageReady) {
      {{{ makeDynCall('vii', 'done') }}}(arg, 0);
      return;
    }
    if (GW.syncing) {
      GW.syncAgain.push([done, arg]);
      return;
    }
    var run = function (waiters) {
      GW.syncing = true;
      var settled = false;
      var timer = 0;
      var sync = { failed: false, abort: function () { settle(false); } };
      var settle = function (ok) {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        if (GWStorage.current === sync) GWStorage.current = null;
        GW.syncing = false;
        waiters.forEach(function (w) { {{{ makeDynCall('vii', 'w[0]') }}}(w[1], ok ? 1 : 0); });
        if (GW.syncAgain.length) {
          var next = GW.syncAgain;
          GW.syncAgain = [];
          run(next);
        }
      };
      GWStorage.current = sync;
      timer = setTimeout(function () { settle(false); }, GWStorage.kSyncLimitMs);
      try {
        FS.syncfs(false, function (error) { settle(!error && !sync.failed); });
      } catch (e) {
        settle(false);
      }
    };
    run([[done, arg]]);
  },

  // ---- Timers ----

  // Calls `fn(arg)` after `ms` milliseconds, once.
  gw_js_set_timeout: function (fn, arg, ms) {
    setTimeout(function () { {{{ makeDynCall('vi', 'fn') }}}(arg); }, ms);
  },

  // Calls `fn(arg)` once the page's clock (performance.now) has reached `at`, never before it and
  // never from inside this call. A timer's delay is whole milliseconds, so the timer covers the whole
  // milliseconds up to `at` and the fraction left is waited out in turns of the page's message loop,
  // which are not clamped like nested timers and leave input handling free (about 15 turns a frame
  // here). Timers that fire later than that cost the frame its millisecond, never its frame.
  gw_js_at_time__deps: ['$GW'],
  gw_js_at_time: function (fn, arg, at) {
    var run = function () {
      if (performance.now() >= at) {
        if (Module['onTimedCall']) Module['onTimedCall'](at);
        {{{ makeDynCall('vi', 'fn') }}}(arg);
      } else {
        GW.nextTurn(run);
      }
    };
    var early = Math.floor(at - performance.now());
    if (early > 0) {
      setTimeout(run, early);
    } else {
      GW.nextTurn(run);
    }
  },

  // ---- Input ----

  // Listens to the page's pointer and keyboard events and hands them to the backend's exported entries
  // (_gw_web_pointer, _gw_web_key, _gw_web_lost_pointer). Positions go out as page positions with the
  // client area's page rectangle and the page scale, which the backend maps back to client pixels.
  gw_js_input_start__deps: ['$GW', 'free'],
  gw_js_input_start: function () {
    // Layout is read once after it may have changed (the page resized, scrolled or scaled, a window
    // made, moved, shown or closed, the page's own code placing or zooming the screen or a window),
    // not for every event: a read after the page changed anything forces the browser to lay it out
    // again, which cost nearly a frame pass per pointer event.
    var clientRectOf = function (id) {
      var w = GW.windows.get(id);
      if (!w) return null;
      var scale = GW.scale();
      if (!w.rect || w.rectLayout !== GW.layout || w.rectScale !== scale) {
        w.rect = w.canvas.getBoundingClientRect();
        w.rectLayout = GW.layout;
        w.rectScale = scale;
      }
      return w.rect;
    };
    var windowIdOf = function (element) {
      return element && element.dataset ? Number(element.dataset.gwWindow || 0) : 0;
    };
    // The window under the pointer: the element the browser found for the event, which is the one at
    // its position, except for touch, whose events stay with the element the touch began on.
    var windowAt = function (e) {
      if (e.pointerType !== 'touch' && e.target && e.target.nodeType === 1) return windowIdOf(e.target);
      return windowIdOf(document.elementFromPoint(e.clientX, e.clientY));
    };
    var changed = function () { GW.layout++; };
    // The page's scripts (page.js, access.js) move and zoom the screen and the windows with CSS
    // transforms, which no resize or scroll reports: they call this after each such change.
    Module['layoutChanged'] = changed;
    window.addEventListener('resize', changed);
    document.addEventListener('scroll', changed, true);
    if (window.visualViewport) {
      window.visualViewport.addEventListener('resize', changed);
      window.visualViewport.addEventListener('scroll', changed);
    }
    if (typeof ResizeObserver !== 'undefined') new ResizeObserver(changed).observe(GW.screen());
    var send = function (action, e) {
      var id = GW.capture || (action === 0 || action === 1 ? windowAt(e) : 0);
      if (!id && action === 2) id = windowAt(e);
      var rect = id ? clientRectOf(id) : null;
      if (!rect) return false;
      // The page's mirror of a control may be larger than the control for fingers: it says where the
      // press lands (window.GatewardenAccess). A window may be shown larger than the page's scale.
      var at = window.GatewardenAccess && GatewardenAccess.pointerAt ? GatewardenAccess.pointerAt(e, id, rect) : e;
      var canvas = GW.windows.get(id).canvas;
      var scale = canvas.width > 0 && rect.width > 0 ? rect.width / canvas.width : GW.scale();
      _gw_web_pointer(id, action, e.button, at.clientX, at.clientY, rect.left, rect.top, scale);
      return true;
    };
    var screen = GW.screen();
    screen.addEventListener('pointerdown', function (e) {
      GW.wakeAudio();
      if (send(1, e)) e.preventDefault();
    });
    document.addEventListener('pointermove', function (e) { send(0, e); });
    document.addEventListener('pointerup', function (e) { send(2, e); });
    document.addEventListener('pointercancel', function (e) { send(2, e); });
    screen.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    var key = function (down, e) {
      // Keys for the page's own controls (message boxes, the strip of a minimised window, the end
      // screen, the buttons beside the game) stay theirs, but for the game's own shortcuts (F1 help,
      // F2 levels, F12 minimise), which work from the buttons beside the game too.
      var own = e.target && e.target.closest
        ? e.target.closest('.gw-message, .gw-strip, .gw-ended, [data-gw-page]') : null;
      if (own && !(own.closest('#gw-bar, #gw-howto') && /^F(1|2|12)$/.test(e.key))) return;
      // Tab moves between a dialog's controls; with no dialog open it leaves the game for the page's.
      if (e.key === 'Tab') {
        var shown = 0;
        GW.windows.forEach(function (w) { if (w.frame.style.display !== 'none') ++shown; });
        if (shown < 2) return;
      }
      if (down) GW.wakeAudio();
      var keyPtr = allocateUTF8(e.key || '');
      var codePtr = allocateUTF8(e.code || '');
      var handled = _gw_web_key(down ? 1 : 0, e.repeat ? 1 : 0, keyPtr, codePtr);
      _free(keyPtr);
      _free(codePtr);
      // Keys the game uses (F1 for help, Enter, Tab, Backspace) must not reach the browser's own
      // bindings; keys with Control or Meta stay the browser's (reload, close, zoom).
      if (handled && !e.ctrlKey && !e.metaKey) e.preventDefault();
    };
    document.addEventListener('keydown', function (e) { key(true, e); });
    document.addEventListener('keyup', function (e) { key(false, e); });
    // A page left for another window or tab gives up a press it held; its state stays as it is.
    window.addEventListener('blur', function () { _gw_web_lost_pointer(); });
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) _gw_web_lost_pointer();
    });
  },

  // Calls `fn(arg)` whenever the page is hidden (another tab, a minimised browser, a closing tab) and
  // when it is left (pagehide: a reload, a navigation, a close), while it can still run.
  gw_js_on_page_hidden: function (fn, arg) {
    var call = function () { {{{ makeDynCall('vi', 'fn') }}}(arg); };
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') call();
    });
    window.addEventListener('pagehide', call);
  },

  // ---- Program end ----

  // After the player quit: a page element saying the game has ended, with a "Play again" button that
  // takes the keyboard focus; pressing it removes the element and calls `playAgain(arg)`.
  gw_js_program_ended: function (playAgain, arg) {
    var ended = document.createElement('div');
    ended.className = 'gw-ended';
    ended.setAttribute('role', 'dialog');
    ended.setAttribute('aria-label', 'The game has ended');
    ended.style.cssText = 'position:fixed;inset:0;z-index:800;display:flex;flex-direction:column;align-items:center;' +
        'justify-content:center;gap:24px;color:#fff;font:20px "DejaVu Sans",sans-serif;text-align:center';
    var text = document.createElement('div');
    text.className = 'gw-ended-text';
    text.textContent = 'The game has ended. Thank you for playing!';
    var again = document.createElement('button');
    again.type = 'button';
    again.className = 'gw-play-again';
    again.textContent = 'Play again';
    again.style.cssText = 'min-width:180px;min-height:48px;padding:8px 24px;font:bold 20px "DejaVu Sans",sans-serif;' +
        'color:#1a1a40;background:#e4e4f4;border:1px solid #6a6a90;border-radius:6px;cursor:pointer;' +
        'touch-action:manipulation';
    again.addEventListener('click', function (e) {
      e.preventDefault();
      ended.remove();
      {{{ makeDynCall('vi', 'playAgain') }}}(arg);
    });
    ended.appendChild(text);
    ended.appendChild(again);
    document.body.appendChild(ended);
    again.focus();
  },

  gw_js_capture: function (id) {
    GW.capture = id;
  },
});
