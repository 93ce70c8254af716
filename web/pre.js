// The page's side of the game, run before the game starts.
//
// Saved progress: the game's store lives in /skydart, a folder kept in the
// browser's IndexedDB. It is read in before the game starts. Each write asks
// for a copy back into IndexedDB; writes within `saveDelayMs` of the first
// are gathered into one copy, and the page's being hidden or closed copies at
// once. A copy is one IndexedDB transaction: it lands whole or not at all.
//
// The rest: vibration, keeping the screen awake and sharing through the
// browser's APIs where it has them; sound unlocked on the first tap or key,
// as browsers require; the browser's own keys kept from the game.
Module.skydart = (function () {
  var storeFolder = '/skydart';
  var saveDelayMs = 250;
  var saveTimer = null;
  var saving = false;
  var saveAgain = false;
  var wakeLock = null;
  var wantAwake = false;

  var page = {
    saves: 0,          // copies into IndexedDB finished (for the test)
    saveErrors: 0,
    firstMenuFrameMs: null,

    saving: function () { return saving || saveTimer !== null; },

    storeWritten: function (now) {
      if (now) return persist();
      if (saveTimer === null) saveTimer = setTimeout(function () { saveTimer = null; saveNow(); }, saveDelayMs);
    },

    vibrate: function (ms) {
      return typeof navigator.vibrate === 'function' && navigator.vibrate(ms) === true;
    },

    keepAwake: function (awake) {
      wantAwake = awake;
      updateWakeLock();
    },

    share: function (title, text) {
      if (navigator.share) {
        navigator.share({ title: title, text: text }).catch(function (e) {
          // The player closing the sheet is no failure; a refusal falls back.
          if (e && e.name !== 'AbortError') copy(text);
        });
      } else {
        copy(text);
      }
    },

    firstMenuFrame: function () {
      page.firstMenuFrameMs = performance.now();
      var loading = document.getElementById('loading');
      if (loading) loading.hidden = true;
      if (page.onFirstMenuFrame) page.onFirstMenuFrame(page.firstMenuFrameMs);
    },

    failed: function (message) {
      var status = document.getElementById('status');
      if (status) status.textContent = 'Sky Dart cannot start: ' + message;
      var loading = document.getElementById('loading');
      if (loading) loading.classList.add('failed');
    },
  };

  function copy(text) {
    var done = function (ok) { Module._skydart_shared(ok ? 1 : 0); };
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(text).then(function () { done(true); }, function () { done(false); });
    else
      done(false);
  }

  function updateWakeLock() {
    if (!('wakeLock' in navigator)) return;
    if (wantAwake && !wakeLock && document.visibilityState === 'visible') {
      navigator.wakeLock.request('screen').then(function (lock) {
        wakeLock = lock;
        lock.addEventListener('release', function () { wakeLock = null; });
        if (!wantAwake) lock.release();
      }, function () {});
    } else if (!wantAwake && wakeLock) {
      wakeLock.release();
      wakeLock = null;
    }
  }

  // The game checkpoints its store and asks for the copy (storeWritten(true)).
  function saveNow() {
    if (saveTimer !== null) { clearTimeout(saveTimer); saveTimer = null; }
    if (runtimeInitialized && Module._skydart_save_now) Module._skydart_save_now();
  }

  function persist() {
    if (saveTimer !== null) { clearTimeout(saveTimer); saveTimer = null; }
    if (saving) { saveAgain = true; return; }
    saving = true;
    FS.syncfs(false, function (error) {
      saving = false;
      if (error) {
        page.saveErrors++;
        console.warn('Sky Dart: could not save progress in the browser\'s storage (' + error + '); retrying');
        if (saveTimer === null) saveTimer = setTimeout(function () { saveTimer = null; persist(); }, 1000);
      } else {
        page.saves++;
      }
      if (saveAgain) { saveAgain = false; persist(); }
    });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(storeFolder);
    FS.mount(IDBFS, {}, storeFolder);
    addRunDependency('skydart-store');
    FS.syncfs(true, function (error) {
      if (error) console.warn('Sky Dart: the browser\'s storage cannot be read (' + error + '); progress will not be kept');
      removeRunDependency('skydart-store');
    });
  });

  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') saveNow();
    updateWakeLock();
  });
  window.addEventListener('pagehide', saveNow);

  // Browsers start sound only after the player has touched the page.
  function unlockSound() {
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state === 'suspended') audio.resume();
  }
  ['touchend', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, unlockSound, true);
  });

  // Keys the browser keeps: function keys and Ctrl/Meta combinations
  // (reload, full screen, developer tools, closing the tab) never reach the
  // game, which would otherwise swallow them. Alt+Enter switches full screen,
  // as on the desktop. Registered before the game's own key handler.
  window.addEventListener('keydown', function (e) {
    if (e.altKey && e.key === 'Enter') {
      if (document.fullscreenElement) document.exitFullscreen();
      else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
      e.preventDefault();
      e.stopImmediatePropagation();
    } else if (/^F\d+$/.test(e.key) || e.ctrlKey || e.metaKey) {
      e.stopImmediatePropagation();
    }
  }, true);
  window.addEventListener('keyup', function (e) {
    if (/^F\d+$/.test(e.key) || e.ctrlKey || e.metaKey) e.stopImmediatePropagation();
  }, true);

  return page;
})();
