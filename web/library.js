// What the game's C++ side calls in the page. Each hands over to the page's
// own code in pre.js (Module.skydart), which is plain script and easier to
// read and change than these stubs.
mergeInto(LibraryManager.library, {
  skydart_store_written: function (now) { Module.skydart.storeWritten(now !== 0); },
  skydart_store_owner: function () { return Module.skydart.storeOwner() ? 1 : 0; },
  skydart_vibrate: function (milliseconds) { return Module.skydart.vibrate(milliseconds) ? 1 : 0; },
  skydart_keep_awake: function (awake) { Module.skydart.keepAwake(awake !== 0); },
  skydart_share: function (title, text) { Module.skydart.share(UTF8ToString(title), UTF8ToString(text)); },
  // A finger is the page's main pointer (a phone or a tablet).
  skydart_coarse_pointer: function () {
    return typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches ? 1 : 0;
  },
  skydart_first_menu_frame: function () {
    Module.skydart.firstMenuFrame();
    if (Module.onFirstMenuFrame) Module.onFirstMenuFrame();
  },
  // SDL's sound resumes the browser's audio on the first tap or key, and
  // calls its mixer back, through two of emscripten's own helpers, which are
  // linked in only when something names them.
  skydart_first_menu_frame__deps: ['$autoResumeAudioContext', '$dynCall'],
  skydart_failed: function (message) { Module.skydart.failed(UTF8ToString(message)); },
  skydart_offer_download: function (path, name) {
    return Module.skydart.offerDownload(UTF8ToString(path), UTF8ToString(name)) ? 1 : 0;
  },
  skydart_pick_file: function (path, accept, limit) {
    Module.skydart.pickFile(UTF8ToString(path), UTF8ToString(accept), limit);
  },
});
