// The page's calls as the node program answers them: its saves are plain
// files in the folder it is given (written at once, no page to flush them),
// and no other tab can hold that folder.
mergeInto(LibraryManager.library, {
  skydart_store_written: function (now) {},
  skydart_store_owner: function () { return 1; },
  // No page to offer a download or a file picker: export and import in the
  // node program go through the command line's files instead.
  skydart_offer_download: function (path, name) { return 0; },
  skydart_pick_file: function (path, accept, limit) {},
});
