// Starts the game page: waits for the fonts the text styles use, keeps the screen element scaled to
// the browser window in whole device-pixel steps, and then loads the program (window.GatewardenPage).
(function () {
  'use strict';
  var page = window.GatewardenPage = window.GatewardenPage || {};
  page.scale = 1;
  page.contentWidth = page.contentWidth || 800;
  page.contentHeight = page.contentHeight || 600;

  // The same rule as the backend's (gw_web_page_scale) until the program is there to ask.
  function scaleFor(viewW, viewH, dpr) {
    if (window.Module && Module.calledRun && Module._gw_web_page_scale) {
      return Module._gw_web_page_scale(viewW, viewH, page.contentWidth, page.contentHeight, dpr);
    }
    var fit = Math.min(viewW / page.contentWidth, viewH / page.contentHeight);
    var whole = Math.floor(fit * dpr + 1e-9);
    return whole >= 1 ? whole / dpr : fit;
  }

  page.layout = function () {
    var screen = document.getElementById('gw-screen');
    if (!screen) return;
    var viewW = document.documentElement.clientWidth, viewH = document.documentElement.clientHeight;
    var s = scaleFor(viewW, viewH, window.devicePixelRatio || 1);
    page.scale = s;
    var left = Math.max(0, Math.floor((viewW - page.contentWidth * s) / 2));
    var top = Math.max(0, Math.floor((viewH - page.contentHeight * s) / 2));
    screen.style.transform = 'translate(' + left + 'px,' + top + 'px) scale(' + s + ')';
  };
  window.addEventListener('resize', page.layout);

  // Every face a text style may name, loaded before the program measures its first text.
  page.fontsLoaded = function () {
    var faces = ['"Liberation Sans"', 'bold 16px "Liberation Sans"', '"Comic Neue"', 'bold 16px "Comic Neue"',
                 '"DejaVu Sans"', 'bold 16px "DejaVu Sans"'];
    return Promise.all(faces.map(function (f) {
      return document.fonts.load(f.indexOf('px') < 0 ? '16px ' + f : f);
    }));
  };

  // Loads the program's scripts in order once the fonts are there (the data package first, the program
  // last); resolves when the program runs, with the loading note gone.
  page.start = function (scripts) {
    if (typeof scripts === 'string') scripts = [scripts];
    page.layout();
    var loading = document.getElementById('gw-loading');
    var load = function (src) {
      return new Promise(function (resolve, reject) {
        var script = document.createElement('script');
        script.src = src;
        script.onload = resolve;
        script.onerror = function () { reject(new Error('could not load ' + src)); };
        document.body.appendChild(script);
      });
    };
    window.Module = window.Module || {};
    var running = new Promise(function (resolve) {
      var previous = Module.onRuntimeInitialized;
      Module.onRuntimeInitialized = function () {
        if (previous) previous();
        page.layout();
        if (loading) loading.classList.add('gw-hidden');
        page.ready = true;
        resolve();
      };
    });
    return page.fontsLoaded().catch(function () {}).then(function () {
      return scripts.reduce(function (done, src) { return done.then(function () { return load(src); }); },
                            Promise.resolve());
    }).then(function () { return running; }, function (error) {
      page.failed = String(error.message || error);
      if (loading) loading.textContent = 'The game could not be loaded.';
      throw error;
    });
  };
})();
