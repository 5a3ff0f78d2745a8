// The page around the game's canvas: keeps it over the whole window (the game fits its 3:4
// field inside and fills the rest of the screen itself), shows download progress in bytes, tells the player what the game cannot
// do here (no WebGL, no saving, another tab owns the progress), decides which tab of the site
// owns the store, registers the offline cache and takes up new builds, and shows the result of
// a ?bench run (see app/web_main.cpp).
(function () {
  "use strict";
  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var progress = document.getElementById("progress");
  var statusLine = document.getElementById("status");
  var message = document.getElementById("message");
  var notice = document.getElementById("notice");
  var noticeText = document.getElementById("notice-text");
  var noticeAction = document.getElementById("notice-action");
  var started = false;
  // ?bench and ?bunnymark measure frame times: nothing is cached for offline play meanwhile.
  var benching = /[?&](bench|bunnymark)(=|&|$)/.test(location.search);

  function fit() {
    canvas.style.width = window.innerWidth + "px";
    canvas.style.height = window.innerHeight + "px";
  }
  window.addEventListener("resize", fit);
  window.addEventListener("orientationchange", fit);
  if (window.visualViewport) window.visualViewport.addEventListener("resize", fit);
  fit();

  // No page scroll, zoom, pull-to-refresh, text selection or long-press menu.
  ["touchmove", "gesturestart", "gesturechange", "dblclick", "selectstart", "contextmenu"]
    .forEach(function (type) {
      document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
    });

  function showMessage(text) {
    loading.hidden = true;
    message.hidden = false;
    message.textContent = text;
  }

  // One line over the top of the game; each text is said once per visit.
  var said = {};
  function say(text, action, onAction) {
    if (said[text]) return;
    said[text] = true;
    noticeText.textContent = text;
    noticeAction.hidden = !action;
    noticeAction.textContent = action || "";
    noticeAction.onclick = onAction || null;
    notice.hidden = false;
  }
  document.getElementById("notice-close").addEventListener("click", function () {
    notice.hidden = true;
  });

  function megabytes(n) { return (n / 1048576).toFixed(1); }

  // One tab at a time owns the store: the first to hold the lock. A tab opened while another
  // plays waits a moment (a reload's old page may not have let go yet), then plays without
  // writing, so it cannot overwrite the other tab's progress.
  // A ?bench page keeps its store in memory, so it takes no lock from a tab that plays.
  var owner = true;
  var ownerKnown = new Promise(function (resolve) {
    if (benching || !navigator.locks || !navigator.locks.request) {
      resolve(true);
      return;
    }
    var stop = typeof AbortController === "function" ? new AbortController() : null;
    var timer = stop && setTimeout(function () { stop.abort(); }, 2500);
    navigator.locks.request("brightwick-store", stop ? { signal: stop.signal } : { ifAvailable: true },
      function (lock) {
        if (timer) clearTimeout(timer);
        resolve(!!lock);
        if (lock) return new Promise(function () {});  // held for the life of the page
      }).catch(function () { resolve(false); });
  }).then(function (mine) {
    owner = mine;
    if (!mine) say("Brightwick is open in another tab: what you do here is not saved.");
    return mine;
  });

  window.brightwickPage = {
    // The first frame is drawn.
    started: function () {
      started = true;
      loading.hidden = true;
      canvas.focus();
      registerOffline();
    },
    storeOwner: function () { return owner; },
    storeUnavailable: function () {
      say("This browser does not let Brightwick save here (private mode or a full storage), " +
          "so your progress cannot be kept.");
    },
    noWebGL: function () {
      showMessage("Brightwick needs WebGL, which this browser does not offer. " +
                  "Try a current Chrome, Firefox or Safari, or turn on hardware acceleration.");
    },
    ended: function () {
      showMessage("Brightwick has closed. Reload the page to play again.");
    },
    // The ?bench run is over: its result line over the last picture.
    benchDone: function (text) { say(text); },
    say: say,
  };

  var pending = 0;
  var ownPackage = document.body.getAttribute("data-package");
  var sharedData = document.body.getAttribute("data-data");
  window.Module = {
    canvas: canvas,
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    // Every program packs the same content; this page may load another program's copy.
    locateFile: function (name, prefix) {
      return (name === ownPackage && sharedData ? sharedData : (prefix || "") + name);
    },
    preRun: [function () {
      Module.addRunDependency("store-owner");
      ownerKnown.then(function () { Module.removeRunDependency("store-owner"); });
    }],
    setStatus: function (text) {
      // Emscripten reports "Downloading data... (got/total)" in bytes.
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m && +m[2] > 0) {
        progress.style.width = Math.round(100 * m[1] / m[2]) + "%";
        statusLine.textContent = "Loading… " + megabytes(+m[1]) + " of " + megabytes(+m[2]) + " MB";
      } else if (text) {
        statusLine.textContent = "Loading…";
      }
    },
    monitorRunDependencies: function (left) {
      pending = Math.max(pending, left);
    },
    onAbort: function (what) { showMessage("Brightwick stopped: " + what); },
  };
  window.addEventListener("error", function (e) {
    if (!started) showMessage("Brightwick could not start: " + (e.message || e));
  });

  // Offline play, set up at once when the site is cached already, otherwise once the game shows,
  // so that caching the site does not slow the first load. A new build installs beside the running one; it takes over at once while this page
  // is still loading (the page then starts again on it), otherwise when the player chooses to,
  // since a reload in the middle of a stroke is no way to get an update.
  var registered = false;
  function registerOffline() {
    if (registered || benching || !("serviceWorker" in navigator) || location.protocol === "file:")
      return;
    registered = true;
    var controlled = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener("controllerchange", function () {
      if (controlled) location.reload();
      controlled = true;
    });
    var offer = function (worker) {
      if (!navigator.serviceWorker.controller) return;
      if (!started) {
        worker.postMessage("skipWaiting");
        return;
      }
      say("A new version of Brightwick is ready.", "Play it", function () {
        worker.postMessage("skipWaiting");
      });
    };
    navigator.serviceWorker.register("service-worker.js").then(function (reg) {
      if (reg.waiting) offer(reg.waiting);
      reg.addEventListener("updatefound", function () {
        var worker = reg.installing;
        if (!worker) return;
        worker.addEventListener("statechange", function () {
          if (worker.state === "installed") offer(worker);
        });
      });
    }).catch(function (e) { console.log("brightwick: no offline cache: " + e); });
  }
  if ("serviceWorker" in navigator && navigator.serviceWorker.controller) registerOffline();
})();
