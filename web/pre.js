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
  var leaving = false;

  var page = {
    saves: 0,          // copies into IndexedDB finished (for the test)
    saveErrors: 0,
    firstMenuFrameMs: null,

    saving: function () { return saving || saveTimer !== null; },
    storeOwner: function () { return owner; },

    storeWritten: function (now) {
      if (now) return leaving ? persistAtOnce() : persist();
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

    // A file of the game's own (saved progress) handed to the player as a
    // download: the browser puts it in their downloads, or asks where.
    offerDownload: function (path, name) {
      var bytes;
      try { bytes = FS.readFile(path); } catch (e) { return false; }
      var url = URL.createObjectURL(new Blob([bytes], { type: 'application/json' }));
      var link = document.createElement('a');
      link.href = url;
      link.download = name;
      link.style.display = 'none';
      document.body.appendChild(link);
      link.click();
      link.remove();
      // The browser has taken the file once the click is handled.
      setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
      page.downloads = (page.downloads || 0) + 1;
      return true;
    },

    // The browser's file picker; the picked file's first limit + 1 bytes go
    // to path in the page's memory, then the game hears of it. (The tap that
    // asked still counts as the player's gesture: browsers allow a picker
    // for a few seconds after one.)
    pickFile: function (path, accept, limit) {
      var input = document.createElement('input');
      input.type = 'file';
      input.accept = accept;
      input.style.display = 'none';
      input.addEventListener('change', function () {
        var file = input.files && input.files[0];
        input.remove();
        if (!file) return;
        file.slice(0, limit + 1).arrayBuffer().then(function (buffer) {
          FS.writeFile(path, new Uint8Array(buffer));
          Module.ccall('skydart_file_picked', null, ['string'], [file.name]);
        }, function (e) {
          console.warn('Sky Dart: the picked file could not be read', e);
        });
      });
      document.body.appendChild(input);
      input.click();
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
    if (!owner) return;
    if (saving) { saveAgain = true; return; }
    saving = true;
    writeGeneration();
    var copied = generation;
    FS.syncfs(false, function (error) {
      saving = false;
      if (error) {
        page.saveErrors++;
        console.warn('Sky Dart: could not save progress in the browser\'s storage (' + error + '); retrying');
        if (saveTimer === null) saveTimer = setTimeout(function () { saveTimer = null; persist(); }, 1000);
      } else {
        page.saves++;
        clearJournal(copied);
      }
      if (saveAgain) { saveAgain = false; persist(); }
    });
  }

  // Ask the browser to keep the site's storage even when the disk runs low
  // (it may say no; then it is kept as long as the browser keeps it).
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});

  // The journal: leaving the page, IndexedDB may not finish its write before
  // the page is gone (a reload, a closed tab). So the folder's files are
  // also put in localStorage, which takes them at once, and read back on the
  // next start when they are newer than IndexedDB's copy. A finished copy
  // into IndexedDB clears the journal.
  //
  // Newer is told by a counter, not the clock (a clock set back, or a
  // journal stamped in its future, would roll progress back): every journal
  // and every copy into IndexedDB carries the folder's generation, kept in
  // a small file of the folder itself, so IndexedDB's copy says which
  // generation it holds.
  var journalKey = 'skydart-store-journal';
  var generationFile = 'journal-generation';
  var generation = 0;

  function readGeneration() {
    try {
      var text = FS.readFile(storeFolder + '/' + generationFile, { encoding: 'utf8' });
      var value = parseInt(text, 10);
      return isFinite(value) && value > 0 ? value : 0;
    } catch (error) {
      return 0;
    }
  }

  function writeGeneration() {
    try { FS.writeFile(storeFolder + '/' + generationFile, String(generation)); } catch (error) {}
  }

  // A journal entry names one file of the save folder, or of a folder in
  // it: plain names, never a path that leads out.
  function journalName(name) {
    var plain = /^[A-Za-z0-9][A-Za-z0-9._-]*$/;
    var parts = typeof name === 'string' && name.length <= 128 ? name.split('/') : [];
    return parts.length >= 1 && parts.length <= 2 && parts.every(function (part) { return plain.test(part); });
  }

  function toBase64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  function fromBase64(text) {
    var raw = atob(text);
    var bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // The save folder's files, and those of its folders one level down (the
  // kept flights in flights/), each named by its path inside the folder.
  function storeFiles() {
    var found = [];
    function walk(folder, prefix, depth) {
      FS.readdir(folder).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var file = folder + '/' + name;
        var stat = FS.stat(file);
        if (FS.isDir(stat.mode)) {
          if (depth > 0) return;
          found.push({ name: prefix + name, path: file, stat: stat, folder: true });
          walk(file, prefix + name + '/', depth + 1);
        } else if (FS.isFile(stat.mode)) {
          found.push({ name: prefix + name, path: file, stat: stat,
                       contents: MEMFS.getFileDataAsTypedArray(FS.lookupPath(file).node) });
        }
      });
    }
    walk(storeFolder, '', 0);
    return found;
  }

  // The save's own files first: should the whole folder not fit in
  // localStorage, the journal holds those without the kept flights.
  function writeJournal(files) {
    var journalOf = function (which) {
      var journal = { generation: generation, files: {} };
      which.forEach(function (f) {
        journal.files[f.name] = { mtime: f.stat.mtime.getTime(), mode: f.stat.mode, data: toBase64(f.contents) };
      });
      return JSON.stringify(journal);
    };
    var plain = files.filter(function (f) { return !f.folder; });
    try {
      localStorage.setItem(journalKey, journalOf(plain));
    } catch (error) {
      try {
        localStorage.setItem(journalKey, journalOf(plain.filter(function (f) { return f.name.indexOf('/') < 0; })));
      } catch (ignored) {
        // No localStorage (or it is full): IndexedDB's write is all there is.
      }
    }
  }

  // A copy of generation `copied` is in IndexedDB: a journal no newer goes.
  function clearJournal(copied) {
    try {
      var journal = JSON.parse(localStorage.getItem(journalKey) || 'null');
      if (!journal || typeof journal.generation !== 'number' || journal.generation <= copied)
        localStorage.removeItem(journalKey);
    } catch (error) {
      localStorage.removeItem(journalKey);
    }
  }

  // At start, after IndexedDB's copy is in: a journal of a newer generation
  // wins. Each entry is checked before it is used; a bad one is skipped and
  // said, and nothing in the journal can keep the game from starting.
  function replayJournal() {
    var replayed = false;
    try {
      var journal = JSON.parse(localStorage.getItem(journalKey) || 'null');
      if (!journal || typeof journal !== 'object' || !journal.files || typeof journal.files !== 'object') {
        if (journal !== null) console.warn('Sky Dart: the save journal is not one; it is ignored');
        localStorage.removeItem(journalKey);
        return false;
      }
      var stored = readGeneration();
      // A journal of the earlier kind, stamped by the clock: only files it
      // stamped no later than now and later than IndexedDB's copy.
      var byClock = typeof journal.generation !== 'number';
      if (!byClock && !(journal.generation > stored)) {
        localStorage.removeItem(journalKey);
        return false;
      }
      var now = Date.now();
      var skipped = [];
      Object.keys(journal.files).forEach(function (name) {
        var entry = journal.files[name];
        var bytes = null;
        try {
          if (journalName(name) && entry && typeof entry.data === 'string') bytes = fromBase64(entry.data);
        } catch (error) {}
        if (!bytes || name === generationFile) {
          if (name !== generationFile) skipped.push(JSON.stringify(name));
          return;
        }
        var file = storeFolder + '/' + name;
        if (name.indexOf('/') >= 0) FS.mkdirTree(file.slice(0, file.lastIndexOf('/')), 0x1c0);
        if (byClock) {
          if (typeof entry.mtime !== 'number' || !(entry.mtime <= now)) { skipped.push(JSON.stringify(name)); return; }
          var current = null;
          try { current = FS.stat(file).mtime.getTime(); } catch (error) {}
          if (current !== null && current >= entry.mtime) return;
        }
        FS.writeFile(file, bytes);
        if (typeof entry.mode === 'number') FS.chmod(file, (entry.mode & 0x1ff) | 0x8000);
        replayed = true;
      });
      if (skipped.length) console.warn('Sky Dart: the save journal has entries that cannot be used, skipped: ' +
                                       skipped.join(', '));
      if (!byClock) generation = Math.max(generation, journal.generation);
      if (byClock) localStorage.removeItem(journalKey);
    } catch (error) {
      console.warn('Sky Dart: the save journal cannot be read (' + error + '); it is ignored');
      try { localStorage.removeItem(journalKey); } catch (ignored) {}
    }
    return replayed;
  }

  // Leaving the page, there may be no time for a full copy (it reads
  // IndexedDB before it writes, and the page may be gone by then): one
  // write of every file in the folder as it is now, committed at once. The
  // next full copy tidies up after it.
  function persistAtOnce() {
    if (!owner) return;
    generation++;
    writeGeneration();
    var files = storeFiles();
    var copied = generation;
    writeJournal(files);
    var db = IDBFS.dbs[storeFolder];
    if (!db) return persist();
    try {
      var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var entries = tx.objectStore(IDBFS.DB_STORE_NAME);
      // Entries as IndexedDB's own copy writes them: a folder has no contents.
      files.forEach(function (f) {
        if (f.folder) entries.put({ timestamp: f.stat.mtime, mode: f.stat.mode }, f.path);
        else entries.put({ timestamp: f.stat.mtime, mode: f.stat.mode, contents: f.contents }, f.path);
      });
      tx.oncomplete = function () { page.saves++; clearJournal(copied); };
      tx.onerror = function () { page.saveErrors++; };
      // Commit now, not when this task ends: there may be no next task.
      if (tx.commit) tx.commit();
    } catch (error) {
      persist();
    }
  }

  // One tab saves at a time: each tab has its own copy of the save in
  // memory, and a second one copying its copy into the browser's storage
  // would put back what the first has moved on from. The first tab holds the
  // browser's lock for as long as it is open; a tab that finds it taken plays
  // with saving off (the game says so) until it is reloaded.
  //
  // A reloaded page starts before the page it replaces has quite let go of
  // the lock, so a tab waits a moment for it before deciding that another
  // tab is playing; only a lock still held after that means a second tab.
  var owner = true;
  var lockWaitMs = 1500;
  function settleOwner(then) {
    if (!navigator.locks || !navigator.locks.request) return then();
    var settled = false;
    function settle(isOwner) {
      if (settled) return;
      settled = true;
      owner = isOwner;
      then();
    }
    var stop = typeof AbortController === 'function' ? new AbortController() : null;
    var timer = stop && setTimeout(function () {
      stop.abort();
      settle(false);
    }, lockWaitMs);
    navigator.locks.request('skydart-save', stop ? { signal: stop.signal } : { ifAvailable: true }, function (lock) {
      clearTimeout(timer);
      if (settled) return;  // granted after the wait ended: let it go again
      settle(lock !== null);
      if (lock) return new Promise(function () {});
    }).catch(function (error) {
      clearTimeout(timer);
      // Aborted at the end of the wait, or the browser refused the lock
      // altogether: without locks the tab saves, as it would in a browser
      // that has none.
      if (!error || error.name !== 'AbortError') settle(true);
    });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(storeFolder);
    FS.mount(IDBFS, {}, storeFolder);
    addRunDependency('skydart-store');
    settleOwner(function () { FS.syncfs(true, function (error) {
      if (error) console.warn('Sky Dart: the browser\'s storage cannot be read (' + error + '); progress will not be kept');
      generation = readGeneration();
      // What the journal held goes into IndexedDB as soon as the game runs.
      if (owner && replayJournal()) Module.postRun = [persist].concat(Module.postRun || []);
      removeRunDependency('skydart-store');
    }); });
  });

  // The sounds (web/pack-sounds.js) are fetched once the code and the data
  // are in, so that they never share the link with what the first screen
  // needs, and put beside their manifest; the game opens its sound once
  // they are there and its menu is up. A package that cannot be had or
  // read leaves the game silent, and says so.
  var soundFolder = '/assets/sounds/';
  var soundMagic = 'SKYSND1\n';
  function readSounds(buffer) {
    var bytes = new Uint8Array(buffer);
    for (var i = 0; i < soundMagic.length; i++)
      if (bytes[i] !== soundMagic.charCodeAt(i)) throw new Error('it is not a package of sounds');
    if (bytes.length < soundMagic.length + 4) throw new Error('it is cut short');
    var length = new DataView(buffer).getUint32(soundMagic.length, true);
    var at = soundMagic.length + 4 + length;
    if (at > bytes.length) throw new Error('it is cut short');
    var header = JSON.parse(new TextDecoder().decode(bytes.subarray(soundMagic.length + 4, at)));
    if (!header || !Array.isArray(header.files)) throw new Error('it lists no sounds');
    var files = [];
    header.files.forEach(function (file) {
      var size = file && file.size;
      if (!file || typeof file.name !== 'string' || !/^[A-Za-z0-9_-]+\.ogg$/.test(file.name) ||
          typeof size !== 'number' || !(size >= 0) || Math.floor(size) !== size || at + size > bytes.length)
        throw new Error('its list of sounds is damaged');
      files.push({ name: file.name, bytes: bytes.subarray(at, at + size) });
      at += size;
    });
    // All or nothing: a damaged package puts no sound in place.
    files.forEach(function (file) { FS.writeFile(soundFolder + file.name, file.bytes); });
  }
  function loadSounds() {
    fetch('sounds.data').then(function (response) {
      if (!response.ok) throw new Error('the server answered ' + response.status);
      return response.arrayBuffer();
    }).then(readSounds).catch(function (error) {
      console.warn('Sky Dart: the sounds could not be loaded (' + (error && error.message || error) + '); the game plays silent');
    }).then(function () {
      if (Module._skydart_sounds_arrived) Module._skydart_sounds_arrived();
    });
  }
  var runtimeReady = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    loadSounds();
    if (runtimeReady) runtimeReady();
  };
  page.readSounds = readSounds;

  // Leaving the page (hidden, closed, reloaded, or put away on a phone).
  function leave() {
    leaving = true;
    try { saveNow(); } finally { leaving = false; }
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') leave();
    updateWakeLock();
  });
  window.addEventListener('pagehide', leave);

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

  // Typing into the game's text field (a flight code): a hidden text box of
  // the page's own takes the keys while the game wants text, so a phone
  // shows its keyboard and a paste lands; what it receives goes to the game
  // and the box is emptied again. Enter and Escape still reach the game.
  (function textEntry() {
    var box = null;
    // (The game's calls are there before its code is, and throw until then;
    // its code is there before its start-up has run, and is not called
    // until it has.)
    function wanted() { return !!(runtimeInitialized && calledMain && Module._skydart_text_wanted()); }
    function make() {
      box = document.createElement('input');
      box.type = 'text';
      box.id = 'skydart-text';
      box.autocomplete = 'off';
      box.spellcheck = false;
      box.setAttribute('autocapitalize', 'characters');
      box.setAttribute('aria-label', 'Flight code');
      box.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;font-size:16px;border:0;padding:0';
      box.addEventListener('input', function (e) {
        if (e.inputType === 'deleteContentBackward') Module._skydart_erase();
        else if (box.value) Module.ccall('skydart_type', null, ['string'], [box.value]);
        box.value = '';
      });
      box.addEventListener('keydown', function (e) {
        if (e.key === 'Backspace') {
          Module._skydart_erase();
          e.preventDefault();
        }
        // Letters typed here are text, not the game's keys.
        if (e.key !== 'Enter' && e.key !== 'Escape' && e.key !== 'Tab') e.stopPropagation();
      });
      ['keyup', 'keypress'].forEach(function (type) {
        box.addEventListener(type, function (e) {
          if (e.key !== 'Enter' && e.key !== 'Escape' && e.key !== 'Tab') e.stopPropagation();
        });
      });
      document.body.appendChild(box);
    }
    function follow() {
      if (!box && document.body) make();
      if (!box) return;
      var want = wanted();
      if (want && document.activeElement !== box) box.focus({ preventScroll: true });
      else if (!want && document.activeElement === box) box.blur();
    }
    setInterval(follow, 200);
    // A phone opens its keyboard only for a focus inside a tap.
    ['touchend', 'mouseup'].forEach(function (type) {
      window.addEventListener(type, function () { setTimeout(follow, 0); follow(); }, true);
    });
  })();

  // A flight sent as a link: "#flight=" and the record file in base64url.
  // The bytes go where the game looks once its menu is up (/link.skyflight);
  // a fragment that cannot be one says why instead (/link.error), and the
  // game goes on to its menu either way.
  Module.preRun.push(function flightFromLink() {
    var match = /^#flight=(.*)$/.exec(location.hash || '');
    if (!match) return;
    var text = match[1];
    try {
      // No record is larger than 16 MiB, which is this much base64.
      if (text.length > Math.ceil(16 * 1024 * 1024 / 3) * 4) throw new Error('is too long to be a flight record');
      if (!/^[A-Za-z0-9_-]*=*$/.test(text)) throw new Error('is damaged (it holds characters a flight link never has)');
      var b64 = text.replace(/=+$/, '').replace(/-/g, '+').replace(/_/g, '/');
      if (b64.length % 4 === 1) throw new Error('is cut short');
      while (b64.length % 4) b64 += '=';
      var raw = atob(b64);
      var bytes = new Uint8Array(raw.length);
      for (var i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
      FS.writeFile('/link.skyflight', bytes);
    } catch (error) {
      FS.writeFile('/link.error', String(error && error.message || error));
    }
  });

  return page;
})();
