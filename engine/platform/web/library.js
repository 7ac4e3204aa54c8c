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
    w.frame.remove();
    GW.windows.delete(id);
    GW.layout++;
    if (GW.capture === id) GW.capture = 0;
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
    if (GW.soundBusy) return;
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

  // Shows a message box as a page element above every window and returns at once; `done(arg)` is
  // called when the player dismisses it (0 for none). Boxes shown while one is open wait their turn.
  gw_js_message_box__deps: ['$GW'],
  gw_js_message_box: function (textPtr, captionPtr, done, arg) {
    GW.boxes.push({text: UTF8ToString(textPtr), caption: UTF8ToString(captionPtr), done: done, arg: arg});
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
    };
    showNext();
  },

  // ---- Progress storage ----

  // Mounts the browser's storage at `dirPtr` and loads what it holds; `done(arg, ok)` tells whether
  // the storage is there. A browser that refuses it (private mode, no IndexedDB) answers 0.
  gw_js_storage_open__deps: ['$GW', '$FS', '$IDBFS'],
  gw_js_storage_open: function (dirPtr, done, arg) {
    var dir = UTF8ToString(dirPtr);
    var finish = function (ok) {
      GW.storageReady = ok;
      GW.storageFailed = !ok;
      {{{ makeDynCall('vii', 'done') }}}(arg, ok ? 1 : 0);
    };
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
      try { FS.mkdir(dir); } catch (e) {}
      FS.mount(IDBFS, {}, dir);
      FS.syncfs(true, function (error) { finish(!error); });
    } catch (e) {
      finish(false);
    }
  },

  // Writes the storage's files to the browser; `done(arg, ok)` once they are there (0 when the browser
  // refused them). A sync asked for while one runs starts after it, so every caller's data is covered.
  gw_js_storage_sync__deps: ['$GW', '$FS'],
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
      FS.syncfs(false, function (error) {
        GW.syncing = false;
        waiters.forEach(function (w) { {{{ makeDynCall('vii', 'w[0]') }}}(w[1], error ? 0 : 1); });
        if (GW.syncAgain.length) {
          var next = GW.syncAgain;
          GW.syncAgain = [];
          run(next);
        }
      });
    };
    run([[done, arg]]);
  },

  // ---- Timers ----

  // Calls `fn(arg)` after `ms` milliseconds, once.
  gw_js_set_timeout: function (fn, arg, ms) {
    setTimeout(function () { {{{ makeDynCall('vi', 'fn') }}}(arg); }, ms);
  },

  // ---- Input ----

  // Listens to the page's pointer and keyboard events and hands them to the backend's exported entries
  // (_gw_web_pointer, _gw_web_key, _gw_web_lost_pointer). Positions go out as page positions with the
  // client area's page rectangle and the page scale, which the backend maps back to client pixels.
  gw_js_input_start__deps: ['$GW', 'free'],
  gw_js_input_start: function () {
    // Layout is read once after it may have changed (the page resized, scrolled or scaled, a window
    // made, moved, shown or closed), not for every event: a read after the page changed anything
    // forces the browser to lay it out again, which cost nearly a frame pass per pointer event.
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
      _gw_web_pointer(id, action, e.button, e.clientX, e.clientY, rect.left, rect.top, GW.scale());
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
      if (e.target && e.target.closest && e.target.closest('.gw-message')) return;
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

  gw_js_capture: function (id) {
    GW.capture = id;
  },
});
