"use strict";
window.KestrunePage = { ready: LoadKestruneCore().then((core) => {
  window.KestrunePage.core = core;
  document.body.dataset.state = "ready";
  return core;
}) };
