// The page's calls as the node program answers them: its saves are plain
// files in the folder it is given (written at once, no page to flush them),
// and no other tab can hold that folder.
mergeInto(LibraryManager.library, {
  skydart_store_written: function (now) {},
  skydart_store_owner: function () { return 1; },
});
