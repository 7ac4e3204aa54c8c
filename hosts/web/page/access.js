// The page's mirror of the engine's windows, for assistive technology and for fingers
// (window.GatewardenAccess): each window's canvas gets a role and its name; each shown window gets
// page elements for its texts and controls, placed over the controls they stand for and at least
// 24 x 24 CSS pixels, so a screen reader reads and presses them and a finger hits them; the name field
// is a real text input, so an on-screen keyboard can type into it; focus moves into a dialog when it
// opens and back when it closes; dialogs on small screens are shown larger so their controls can be hit.
(function () {
  'use strict';
  var access = window.GatewardenAccess = window.GatewardenAccess || {};
  var kTarget = 24;  // CSS pixels, the smallest target a finger is given (WCAG 2.2 target size)
  var last = '';
  var mirrors = new Map();  // window id -> {root, texts, targets: [], dialog, returnTo}

  function snapshot() {
    if (!window.Module || !Module.calledRun || !Module._gw_web_access_snapshot) return null;
    return Module.ccall('gw_web_access_snapshot', 'string', [], []);
  }

  function canvasOf(id) {
    return document.querySelector('#gw-screen canvas[data-gw-window="' + id + '"]');
  }

  function sendKey(down, key, code) {
    return Module.ccall('gw_web_key', 'number', ['number', 'number', 'string', 'string'], [down, 0, key, code || '']);
  }

  // The pointer actions (0 move, 1 press, 2 release) of a click at the control's centre, in order.
  function pointAt(id, control, actions) {
    var canvas = canvasOf(id);
    if (!canvas) return;
    var rect = canvas.getBoundingClientRect(), scale = rect.width / canvas.width;
    var x = rect.left + (control.x + control.w / 2) * scale, y = rect.top + (control.y + control.h / 2) * scale;
    actions.forEach(function (action) { Module._gw_web_pointer(id, action, 0, x, y, rect.left, rect.top, scale); });
  }
  // Presses the control as a click at its centre would.
  function activate(id, control) { pointAt(id, control, [0, 1, 2]); }
  access.activate = activate;

  // Where a pointer on one of the targets presses: a finger or pen in the enlarged margin of a target
  // presses the control itself (the nearest point of it); a mouse goes where it is. The program passes
  // the page rectangle it keeps for window `id`'s canvas, which spares reading the layout again.
  access.pointerAt = function (e, id, kept) {
    var target = e.target && e.target.closest ? e.target.closest('.gw-target') : null;
    if (!target || e.pointerType === 'mouse' || !target.gwControl) return e;
    var canvas = canvasOf(target.gwWindow);
    if (!canvas) return e;
    var rect = kept && id === target.gwWindow ? kept : canvas.getBoundingClientRect();
    var scale = rect.width / canvas.width, c = target.gwControl;
    var clamp = function (v, lo, hi) { return Math.min(Math.max(v, lo), hi); };
    return {
      clientX: clamp(e.clientX, rect.left + (c.x + 0.5) * scale, rect.left + (c.x + c.w - 0.5) * scale),
      clientY: clamp(e.clientY, rect.top + (c.y + 0.5) * scale, rect.top + (c.y + c.h - 0.5) * scale),
    };
  };

  // ---- The name field's text input ----

  function setUpInput(input) {
    var composing = false;
    var typeText = function (text) {
      for (var i = 0; i < text.length; ++i) {
        var ch = text[i];
        sendKey(1, ch, '');
        sendKey(0, ch, '');
      }
    };
    var named = {Enter: 1, Backspace: 1, Delete: 1, ArrowLeft: 1, ArrowRight: 1, Home: 1, End: 1, Escape: 1, Tab: 1,
                 F1: 1, F2: 1, F12: 1};
    input.addEventListener('keydown', function (e) {
      if (e.isComposing || e.keyCode === 229 || !named[e.key] || e.ctrlKey || e.metaKey || e.altKey) return;
      // Tab leaves the field for the next control on the page.
      if (e.key === 'Tab') return;
      e.preventDefault();
      sendKey(1, e.key, e.code);
    });
    input.addEventListener('keyup', function (e) {
      if (named[e.key] && e.key !== 'Tab' && !e.isComposing) sendKey(0, e.key, e.code);
    });
    // Characters, whatever keyboard typed them, arrive as input; the field's own text is the game's.
    input.addEventListener('beforeinput', function (e) {
      if (e.isComposing || e.inputType === 'insertCompositionText') return;
      var keys = {deleteContentBackward: 'Backspace', deleteContentForward: 'Delete', insertLineBreak: 'Enter',
                  insertParagraph: 'Enter'};
      e.preventDefault();
      if (keys[e.inputType]) {
        sendKey(1, keys[e.inputType], keys[e.inputType]);
        sendKey(0, keys[e.inputType], keys[e.inputType]);
      } else if (typeof e.data === 'string') {
        typeText(e.data);
      }
      refresh();
    });
    input.addEventListener('compositionstart', function () { composing = true; });
    input.addEventListener('compositionend', function (e) {
      composing = false;
      if (e.data) typeText(e.data);
      input.gwValue = null;
      refresh();
    });
    input.gwComposing = function () { return composing; };
  }

  // ---- Building the mirror ----

  function element(tag, className) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    return e;
  }

  function targetFor(win, control, index) {
    var target;
    if (control.kind === 'edit') {
      target = element('input', 'gw-target gw-edit');
      target.type = 'text';
      target.autocomplete = 'off';
      target.spellcheck = false;
      target.setAttribute('autocapitalize', 'off');
      setUpInput(target);
      // The field the keyboard reached takes the game's focus too, as the pointer over it gives it.
      target.addEventListener('focus', function () {
        if (target.gwControl && !target.gwControl.focused) pointAt(target.gwWindow, target.gwControl, [0]);
      });
    } else {
      target = element('button', 'gw-target');
      target.type = 'button';
      if (control.kind === 'checkbox') target.setAttribute('role', 'radio');
      target.addEventListener('click', function (e) {
        // A press by pointer reached the game already; keys and assistive technology press here.
        if (e.detail !== 0) return;
        activate(target.gwWindow, target.gwControl);
        refresh();
      });
      target.addEventListener('keydown', function (e) {
        if (e.key === 'Enter' || e.key === ' ' || e.key === 'Tab' || e.ctrlKey || e.metaKey) return;
        if (sendKey(1, e.key || '', e.code || '')) e.preventDefault();
      });
      target.addEventListener('keyup', function (e) {
        if (e.key === 'Enter' || e.key === ' ' || e.key === 'Tab') return;
        sendKey(0, e.key || '', e.code || '');
      });
    }
    target.setAttribute('data-gw-page', '');
    target.dataset.gwWindow = String(win.id);
    target.gwWindow = win.id;
    target.gwIndex = index;
    return target;
  }

  // Dialogs are shown larger where two of their controls lie too close for a 24 x 24 target each (their
  // centres less than 24 CSS pixels apart in both directions), as far as they still fit.
  function zoomFor(win, canvas, frame) {
    if (!win.dialog || !win.controls.length) return 1;
    var page = window.GatewardenPage || {};
    var s = page.scale || 1;
    var need = 1;
    win.controls.forEach(function (a, i) {
      win.controls.forEach(function (b, j) {
        if (j <= i) return;
        var apart = Math.max(Math.abs(a.x + a.w / 2 - b.x - b.w / 2), Math.abs(a.y + a.h / 2 - b.y - b.h / 2));
        if (apart > 0) need = Math.max(need, (kTarget + 1) / (apart * s));
      });
    });
    if (need <= 1) return 1;
    var room = page.roomSize || {width: window.innerWidth, height: window.innerHeight};
    var fit = Math.min(room.width / (frame.offsetWidth * s), room.height / (frame.offsetHeight * s));
    return Math.max(1, Math.min(need, fit));
  }

  function place(win, mirror) {
    var canvas = canvasOf(win.id);
    if (!canvas) return;
    var frame = canvas.parentElement;
    var zoom = zoomFor(win, canvas, frame);
    var transform = zoom > 1 ? 'scale(' + zoom + ')' : '';
    if (frame.gwTransform !== transform) {
      frame.gwTransform = transform;
      frame.style.transformOrigin = '50% 50%';
      frame.style.transform = transform;
      // The window's canvas moved and changed size on the page: the program reads its place again.
      if (Module.layoutChanged) Module.layoutChanged();
    }
    var rect = canvas.getBoundingClientRect();
    var cssPerPixel = rect.width / canvas.width || 1;
    var inset = canvas.offsetLeft;
    var min = (kTarget + 0.1) / cssPerPixel;  // (a hair over, against the layout's rounding)
    var boxes = win.controls.map(function (c) {
      var w = Math.max(c.w, min), h = Math.max(c.h, min);
      return {x: c.x + c.w / 2 - w / 2, y: c.y + c.h / 2 - h / 2, w: w, h: h};
    });
    // Enlarged targets that would overlap keep the control's own size (the page's buttons stand in).
    var overlaps = function (a, b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; };
    boxes.forEach(function (box, i) {
      for (var j = 0; j < boxes.length; ++j) {
        var c = win.controls[i];
        if (j !== i && overlaps(box, boxes[j]) && !overlaps({x: c.x, y: c.y, w: c.w, h: c.h}, win.controls[j])) {
          box.small = true;
        }
      }
    });
    mirror.targets.forEach(function (target, i) {
      var c = win.controls[i], box = boxes[i].small ? {x: c.x, y: c.y, w: c.w, h: c.h} : boxes[i];
      target.style.left = (inset + box.x) + 'px';
      target.style.top = (inset + box.y) + 'px';
      target.style.width = box.w + 'px';
      target.style.height = box.h + 'px';
      target.gwControl = c;
      target.classList.toggle('gw-target-small', !!boxes[i].small);
    });
  }

  function build(win) {
    var canvas = canvasOf(win.id);
    if (!canvas) return null;
    var frame = canvas.parentElement;
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', win.name);
    var root = element('div', 'gw-mirror');
    root.setAttribute('role', win.dialog ? 'dialog' : 'group');
    root.setAttribute('aria-label', win.name);
    if (win.dialog) root.setAttribute('aria-modal', 'true');
    root.tabIndex = -1;
    var texts = element('div', 'gw-offscreen');
    root.appendChild(texts);
    frame.appendChild(root);
    var mirror = {id: win.id, root: root, texts: texts, targets: [], dialog: win.dialog, key: ''};
    mirrors.set(win.id, mirror);
    return mirror;
  }

  function update(win) {
    var mirror = mirrors.get(win.id) || build(win);
    if (!mirror) return null;
    var textKey = JSON.stringify(win.texts);
    if (mirror.textKey !== textKey) {
      mirror.textKey = textKey;
      mirror.texts.textContent = '';
      win.texts.forEach(function (t) {
        var p = element('p');
        p.textContent = t;
        mirror.texts.appendChild(p);
      });
    }
    var shape = win.controls.map(function (c) { return c.kind; }).join(',');
    if (mirror.shape !== shape) {
      mirror.shape = shape;
      mirror.targets.forEach(function (t) { t.remove(); });
      mirror.targets = win.controls.map(function (c, i) { return targetFor(win, c, i); });
      var group = mirror.root;
      if (win.controls.some(function (c) { return c.kind === 'checkbox'; })) {
        group = element('div');
        group.setAttribute('role', 'radiogroup');
        group.setAttribute('aria-label', win.name);
        mirror.root.appendChild(group);
      }
      mirror.targets.forEach(function (t, i) {
        (win.controls[i].kind === 'checkbox' ? group : mirror.root).appendChild(t);
      });
    }
    win.controls.forEach(function (c, i) {
      var t = mirror.targets[i];
      if (c.kind === 'edit') {
        t.setAttribute('aria-label', c.name || 'Name');
        if (!(t.gwComposing && t.gwComposing()) && t.value !== c.value) {
          t.value = c.value;
          t.setSelectionRange(c.value.length, c.value.length);
        }
      } else {
        if (t.textContent !== c.name) t.textContent = c.name;
        if (c.kind === 'checkbox') t.setAttribute('aria-checked', c.checked ? 'true' : 'false');
      }
    });
    mirror.root.toggleAttribute('inert', !win.enabled);
    place(win, mirror);
    return mirror;
  }

  function refresh() {
    var text = snapshot();
    if (text === null) return;
    if (text === last && !access.dirty) return;
    last = text;
    access.dirty = false;
    var wins;
    try { wins = JSON.parse(text); } catch (e) { return; }
    access.windows = wins;
    var seen = new Set();
    wins.forEach(function (win) {
      seen.add(win.id);
      var fresh = !mirrors.has(win.id);
      var mirror = update(win);
      if (!mirror || !fresh || !win.dialog) return;
      // A dialog opened: the focus goes into it (to the control the game focused, else the dialog).
      mirror.returnTo = document.activeElement;
      var focused = win.controls.findIndex(function (c) { return c.focused; });
      var first = focused >= 0 ? mirror.targets[focused] : mirror.root;
      first.focus({preventScroll: true});
    });
    mirrors.forEach(function (mirror, id) {
      if (seen.has(id)) return;
      mirrors.delete(id);
      var hadFocus = mirror.root.contains(document.activeElement) || document.activeElement === document.body;
      mirror.root.remove();
      // A dialog closed: the focus goes back to where it was before.
      if (mirror.dialog && hadFocus && mirror.returnTo && document.contains(mirror.returnTo)) {
        mirror.returnTo.focus({preventScroll: true});
      }
    });
  }
  access.refresh = refresh;

  // The game changes on input and on its own (a level won, a dialog opened by a key): looked at after
  // every input and a few times a second.
  setInterval(refresh, 200);
  ['pointerup', 'keyup', 'click'].forEach(function (type) {
    document.addEventListener(type, function () { setTimeout(refresh, 0); }, true);
  });
  // A new window is mirrored at once, not at the next look.
  window.Module = window.Module || {};
  var created = Module.onWindowCreated;
  Module.onWindowCreated = function (id, canvas) {
    if (created) created(id, canvas);
    canvas.setAttribute('role', 'img');
    setTimeout(refresh, 0);
  };
  var page = window.GatewardenPage = window.GatewardenPage || {};
  var onLayout = page.onLayout;
  page.onLayout = function () {
    if (onLayout) onLayout();
    access.dirty = true;
    refresh();
  };
})();
