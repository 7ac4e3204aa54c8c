// The page's mirror of the engine's windows for assistive technology and touch (window.GatewardenAccess).
(function () {
  'use strict';
  window.GatewardenAccess = window.GatewardenAccess || {};
})();
