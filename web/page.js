// The page around the game's canvas: keeps it at 3:4 and as large as the window allows, shows
// download progress, explains when WebGL is missing, and registers the offline cache.
(function () {
  "use strict";
  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var progress = document.getElementById("progress");
  var statusLine = document.getElementById("status");
  var message = document.getElementById("message");

  function fit() {
    var w = window.innerWidth, h = window.innerHeight;
    var cw = Math.min(w, h * 3 / 4), ch = cw * 4 / 3;
    canvas.style.width = Math.floor(cw) + "px";
    canvas.style.height = Math.floor(ch) + "px";
  }
  window.addEventListener("resize", fit);
  window.addEventListener("orientationchange", fit);
  fit();

  // No page scroll, zoom or pull-to-refresh while playing.
  ["touchmove", "gesturestart", "dblclick"].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });

  function showMessage(text) {
    loading.hidden = true;
    message.hidden = false;
    message.textContent = text;
  }

  window.brightwickPage = {
    started: function () { loading.hidden = true; canvas.focus(); },
    noWebGL: function () {
      showMessage("Brightwick needs WebGL, which this browser does not offer. " +
                  "Try a current Chrome, Firefox or Safari, or turn on hardware acceleration.");
    },
  };

  var pending = 0;
  window.Module = {
    canvas: canvas,
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    setStatus: function (text) {
      // Emscripten reports "Downloading data... (got/total)".
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) progress.style.width = Math.round(100 * m[1] / m[2]) + "%";
      if (text) statusLine.textContent = text.replace(/\s*\(.*\)\s*$/, "") || "Loading…";
    },
    monitorRunDependencies: function (left) {
      pending = Math.max(pending, left);
      if (pending > 0) progress.style.width = Math.round(100 * (pending - left) / pending) + "%";
    },
    onAbort: function (what) { showMessage("Brightwick stopped: " + what); },
  };
  window.addEventListener("error", function (e) {
    if (!loading.hidden) showMessage("Brightwick could not start: " + (e.message || e));
  });

  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    navigator.serviceWorker.register("service-worker.js").catch(function () {});
  }
})();
