// Starts the game page: fetches the program, its wasm, its data and the first screens' fonts at once,
// shows how much has arrived, keeps the screen element scaled to the browser window, and runs the page
// controls beside the game (how to play, help, levels, minimise, full screen, sound); window.GatewardenPage.
(function () {
  'use strict';
  var page = window.GatewardenPage = window.GatewardenPage || {};
  page.scale = 1;
  page.contentWidth = page.contentWidth || 800;
  page.contentHeight = page.contentHeight || 600;
  // Room the page controls take at the side or at the bottom, whichever leaves the game more.
  var kSideBar = 120, kBottomBar = 48;

  // The same rule as the backend's (gw_web_page_scale) until the program is there to ask: whole device
  // pixels per game pixel where that fills at least 90 % of the room, else the factor that fits.
  function scaleFor(viewW, viewH, dpr) {
    if (window.Module && Module.calledRun && Module._gw_web_page_scale) {
      return Module._gw_web_page_scale(viewW, viewH, page.contentWidth, page.contentHeight, dpr);
    }
    if (viewW <= 0 || viewH <= 0) return 1;
    var fit = Math.min(viewW / page.contentWidth, viewH / page.contentHeight);
    var whole = Math.floor(fit * dpr + 1e-9);
    return whole >= 1 && whole / dpr >= 0.9 * fit - 1e-9 ? whole / dpr : fit;
  }

  page.layout = function () {
    var screen = document.getElementById('gw-screen');
    if (!screen) return;
    var viewW = document.documentElement.clientWidth, viewH = document.documentElement.clientHeight;
    var dpr = window.devicePixelRatio || 1;
    var bar = document.getElementById('gw-bar');
    var roomW = viewW, roomH = viewH, side = false;
    if (bar) {
      var sideScale = scaleFor(viewW - kSideBar, viewH, dpr), bottomScale = scaleFor(viewW, viewH - kBottomBar, dpr);
      side = sideScale > bottomScale;
      if (side) roomW -= kSideBar; else roomH -= kBottomBar;
      document.body.classList.toggle('gw-bar-side', side);
      document.body.classList.toggle('gw-bar-bottom', !side);
    }
    var s = scaleFor(roomW, roomH, dpr);
    page.scale = s;
    page.roomSize = {width: roomW, height: roomH};
    // Whole device pixels stay crisp; a fitting factor is drawn smoothly.
    screen.classList.toggle('gw-smooth', Math.abs(s * dpr - Math.round(s * dpr)) > 1e-6);
    var left = Math.max(0, Math.floor((roomW - page.contentWidth * s) / 2));
    var top = Math.max(0, Math.floor((roomH - page.contentHeight * s) / 2));
    screen.style.transform = 'translate(' + left + 'px,' + top + 'px) scale(' + s + ')';
    page.screenRect = {left: left, top: top, width: page.contentWidth * s, height: page.contentHeight * s};
    if (page.onLayout) page.onLayout();
    // The program keeps the windows' page rectangles until it hears that they may have moved.
    if (window.Module && Module.layoutChanged) Module.layoutChanged();
  };
  window.addEventListener('resize', page.layout);

  // The faces the first screens draw with (the rest follow once the game runs).
  page.firstFonts = ['16px "Comic Neue"'];
  page.laterFonts = ['16px "Liberation Sans"', 'italic 16px "Liberation Sans"', 'bold 16px "Liberation Sans"',
                     'bold italic 16px "Liberation Sans"', 'bold 16px "Comic Neue"', 'italic 16px "Comic Neue"',
                     'bold italic 16px "Comic Neue"', '16px "DejaVu Sans"', 'bold 16px "DejaVu Sans"'];
  var loadFonts = function (faces) {
    return Promise.all(faces.map(function (f) { return document.fonts.load(f).catch(function () {}); }));
  };
  page.fontsLoaded = function () { return loadFonts(page.firstFonts); };

  // ---- Loading ----

  var progress = {arrived: {}, total: 0};
  function showProgress() {
    var arrived = 0;
    for (var k in progress.arrived) arrived += progress.arrived[k];
    var share = progress.total > 0 ? Math.min(1, arrived / progress.total) : 0;
    page.loadedShare = share;
    var fill = document.getElementById('gw-loading-fill');
    if (fill) fill.style.width = (share * 100).toFixed(1) + '%';
    var bar = document.getElementById('gw-loading');
    if (bar) bar.setAttribute('aria-valuenow', String(Math.round(share * 100)));
  }
  function arrived(name, bytes) {
    progress.arrived[name] = bytes;
    showProgress();
  }

  // Fetches a file and counts its bytes as they arrive; resolves to a Response over the same bytes.
  function fetchCounted(url, type) {
    return fetch(url, {credentials: 'same-origin'}).then(function (response) {
      if (!response.ok) throw new Error('could not load ' + url);
      if (!response.body || !window.ReadableStream) {
        arrived(url, progress.sizes[url] || 0);
        return response;
      }
      var reader = response.body.getReader(), got = 0;
      var stream = new ReadableStream({
        pull: function (controller) {
          return reader.read().then(function (part) {
            if (part.done) {
              arrived(url, progress.sizes[url] || got);
              controller.close();
              return;
            }
            got += part.value.byteLength;
            arrived(url, got);
            controller.enqueue(part.value);
          });
        },
      });
      return new Response(stream, {headers: {'Content-Type': type}});
    });
  }

  function loadScript(src) {
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = src;
      script.async = false;  // in order, though fetched together
      script.onload = function () {
        arrived(src, progress.sizes[src] || 0);
        resolve();
      };
      script.onerror = function () { reject(new Error('could not load ' + src)); };
      document.body.appendChild(script);
    });
  }

  // Starts the program. `options` is the build's table (scripts, wasm, data, sizes, fonts, service
  // worker); a plain list of scripts (the test pages) loads those in order. Resolves when the program
  // runs, with the loading bar gone.
  page.start = function (options) {
    if (typeof options === 'string') options = [options];
    if (Array.isArray(options)) options = {scripts: options};
    if (options.firstFonts) page.firstFonts = options.firstFonts;
    if (options.laterFonts) page.laterFonts = options.laterFonts;
    progress.sizes = options.sizes || {};
    for (var k in progress.sizes) progress.total += progress.sizes[k];
    showProgress();
    page.layout();
    var loading = document.getElementById('gw-loading');
    window.Module = window.Module || {};
    var files = options.files || {};
    var locate = Module.locateFile;
    Module.locateFile = function (path, prefix) {
      if (files[path]) return (prefix || '') + files[path];
      return locate ? locate(path, prefix) : (prefix || '') + path;
    };
    var fonts = page.fontsLoaded();
    // The wasm is compiled while it arrives; the program instantiates the compiled module.
    if (options.wasm) {
      var compiled = fetchCounted(options.wasm, 'application/wasm').then(function (response) {
        return WebAssembly.compileStreaming ? WebAssembly.compileStreaming(response)
                                            : response.arrayBuffer().then(function (b) { return WebAssembly.compile(b); });
      });
      Module.instantiateWasm = function (imports, receive) {
        compiled.then(function (module) {
          return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
        }).catch(function (error) { fail(error); });
        return {};
      };
    }
    var data = options.data ? fetchCounted(options.data, 'application/octet-stream').then(function (r) {
      return r.arrayBuffer();
    }) : Promise.resolve(null);
    // The program measures text in its first steps: it waits for the first fonts.
    var preRun = Module.preRun ? [].concat(Module.preRun) : [];
    preRun.push(function () {
      Module.addRunDependency('gw-fonts');
      fonts.then(function () { Module.removeRunDependency('gw-fonts'); });
    });
    Module.preRun = preRun;
    var running = new Promise(function (resolve) {
      var previous = Module.onRuntimeInitialized;
      Module.onRuntimeInitialized = function () {
        if (previous) previous();
        // Everything is here (the fonts too, which the bar cannot follow byte by byte).
        for (var name in progress.sizes) arrived(name, progress.sizes[name]);
        page.startedAt = performance.now();
        page.layout();
        if (loading) loading.classList.add('gw-hidden');
        page.ready = true;
        resolve();
      };
    });
    var failed = false;
    function fail(error) {
      if (failed) return;
      failed = true;
      page.failed = String(error && error.message || error);
      if (loading) {
        loading.classList.remove('gw-hidden');
        loading.querySelector('.gw-loading-text').textContent = 'The game could not be loaded.';
      }
    }
    var started = data.then(function (buffer) {
      // The packed data is handed over when its script asks; the scripts run in order once it is here.
      if (buffer) Module.getPreloadedPackage = function () { return buffer; };
      return Promise.all(options.scripts.map(loadScript));
    }).then(function () { return running; });
    started.then(function () {
      // The faces later screens use, and the copy of the whole build for playing offline, once the game
      // runs: neither holds up the start.
      loadFonts(page.laterFonts);
      if (options.serviceWorker && navigator.serviceWorker) {
        navigator.serviceWorker.register(options.serviceWorker).catch(function () {});
      }
    }, function () {});
    return started.catch(function (error) {
      fail(error);
      throw error;
    });
  };

  // ---- The page controls beside the game ----

  // Sends a key to the game as if pressed and released on the keyboard.
  page.pressKey = function (key) {
    if (!page.ready || !window.Module || !Module.ccall) return;
    var send = function (down) {
      Module.ccall('gw_web_key', 'number', ['number', 'number', 'string', 'string'], [down, 0, key, key]);
    };
    send(1);
    send(0);
  };

  var kSoundKey = 'gatewarden.sound';
  function readSound() {
    try { return window.localStorage.getItem(kSoundKey) !== 'off'; } catch (e) { return true; }
  }
  page.muted = !readSound();
  page.setSound = function (on) {
    page.muted = !on;
    try { window.localStorage.setItem(kSoundKey, on ? 'on' : 'off'); } catch (e) {}
    var button = document.getElementById('gw-sound');
    if (button) {
      button.setAttribute('aria-pressed', on ? 'true' : 'false');
      button.textContent = on ? 'Sound on' : 'Sound off';
    }
  };

  function setUpControls() {
    var on = function (id, what) {
      var element = document.getElementById(id);
      if (element) element.addEventListener('click', what);
      return element;
    };
    var howto = document.getElementById('gw-howto');
    var howtoButton = on('gw-howto-button', function () {
      var open = howto.hidden;
      howto.hidden = !open;
      howtoButton.setAttribute('aria-expanded', open ? 'true' : 'false');
    });
    // Escape closes the panel from anywhere on the page's controls, the focus back on its button.
    document.addEventListener('keydown', function (e) {
      if (e.key !== 'Escape' || !howto || howto.hidden) return;
      if (!e.target.closest || !e.target.closest('#gw-bar, #gw-howto')) return;
      howto.hidden = true;
      howtoButton.setAttribute('aria-expanded', 'false');
      howtoButton.focus();
    });
    on('gw-help-key', function () { page.pressKey('F1'); });
    on('gw-levels-key', function () { page.pressKey('F2'); });
    on('gw-minimise-key', function () { page.pressKey('F12'); });
    // What the game window's close button does (the small buttons of its title bar have these page
    // buttons as their larger stand-ins).
    on('gw-quit', function () {
      var access = window.GatewardenAccess;
      var game = access && access.windows && access.windows.find(function (w) { return !w.dialog && w.enabled; });
      var close = game && game.controls.find(function (c) { return c.name === 'Close'; });
      if (close) access.activate(game.id, close);
    });
    var full = on('gw-fullscreen', function () {
      var root = document.documentElement;
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(function () {});
      } else if (root.requestFullscreen) {
        root.requestFullscreen().catch(function () {});
      }
    });
    document.addEventListener('fullscreenchange', function () {
      if (full) full.setAttribute('aria-pressed', document.fullscreenElement ? 'true' : 'false');
      page.layout();
    });
    on('gw-sound', function () { page.setSound(page.muted); });
    page.setSound(!page.muted);
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', setUpControls);
  } else {
    setUpControls();
  }
})();
