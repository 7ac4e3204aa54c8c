// The page under node, for the contract suite's browser build: just enough of the document for the
// browser backend's page side (hosts/web/library.js) to make its window elements and put
// pixels on their canvases, which the suite reads back (globalThis.gwStandIn.canvasRgb). Pixels are
// copied as a canvas copies them; nothing of the backend itself is stood in for.
(function () {
  if (typeof document !== 'undefined') return;
  var canvases = [];
  function element(tag) {
    var e = {
      tagName: String(tag).toUpperCase(), nodeType: 1, children: [], parent: null, style: {
        cssText: '', setProperty: function () {}, removeProperty: function () {},
      },
      className: '', dataset: {}, attributes: {}, textContent: '',
      classList: { toggle: function () {}, add: function () {}, remove: function () {} },
      appendChild: function (c) { c.parent = e; e.children.push(c); return c; },
      remove: function () {
        if (e.parent) e.parent.children = e.parent.children.filter(function (c) { return c !== e; });
        e.parent = null;
      },
      setAttribute: function (k, v) { e.attributes[k] = String(v); },
      addEventListener: function () {}, removeEventListener: function () {}, focus: function () {},
      closest: function () { return null; },
      getBoundingClientRect: function () { return { left: 0, top: 0, width: 0, height: 0 }; },
    };
    if (e.tagName === 'CANVAS') {
      e.width = 300;
      e.height = 150;
      e.pixels = null;  // RGBA, top-down, width x height
      e.getContext = function () {
        return {
          putImageData: function (image, dx, dy, sx, sy, sw, sh) {
            if (!e.pixels || e.pixels.length !== e.width * e.height * 4) e.pixels = new Uint8ClampedArray(e.width * e.height * 4);
            if (sx === undefined) { sx = 0; sy = 0; sw = image.width; sh = image.height; }
            for (var y = sy; y < sy + sh; ++y) {
              for (var x = sx; x < sx + sw; ++x) {
                var tx = dx + x, ty = dy + y;
                if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
                if (tx < 0 || ty < 0 || tx >= e.width || ty >= e.height) continue;
                var from = 4 * (y * image.width + x), to = 4 * (ty * e.width + tx);
                for (var k = 0; k < 4; ++k) e.pixels[to + k] = image.data[from + k];
              }
            }
          },
        };
      };
      canvases.push(e);
    }
    return e;
  }
  var body = element('body');
  var root = element('html');
  globalThis.document = {
    title: '', baseURI: 'http://127.0.0.1/', body: body, documentElement: root, hidden: false,
    visibilityState: 'visible',
    getElementById: function () { return null; },
    createElement: element,
    addEventListener: function () {},
    elementFromPoint: function () { return null; },
  };
  globalThis.window = globalThis;
  if (typeof globalThis.ImageData === 'undefined') {
    globalThis.ImageData = function (data, width, height) {
      this.data = data;
      this.width = width;
      this.height = height;
    };
  }
  globalThis.gwStandIn = {
    // 0x00RRGGBB of client pixel (x, y) of the window's canvas; 0 where nothing was put yet.
    canvasRgb: function (id, x, y) {
      var c = canvases.filter(function (c) { return c.dataset.gwWindow === String(id); })[0];
      if (!c || !c.pixels || x < 0 || y < 0 || x >= c.width || y >= c.height) return 0;
      var at = 4 * (y * c.width + x);
      return (c.pixels[at] << 16) | (c.pixels[at + 1] << 8) | c.pixels[at + 2];
    },
  };
})();
