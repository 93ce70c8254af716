#pragma once
// Files the player carries in and out of the page: a page has no folder of
// theirs to write to or read from, so a file goes out as a download and
// comes in through the browser's file picker. Both go through the page's
// script (web/pre.js); the game sees ordinary files in the page's memory.

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// Offers the file at path (in the page's file system) to the player as a
// download named `name`. False when the page could not read the file.
bool PageOfferDownload(const std::string& path, const std::string& name);

// Opens the browser's file picker for files of `accept` (an input element's
// accept list). When the player picks one, at most `limit` + 1 of its bytes
// are put at `path` (so an oversized file is told apart without reading it
// all), and `picked` runs with the file's own name, between two frames.
// Picking nothing runs nothing. A second call replaces the first's `picked`.
void PagePickFile(const std::string& path, const std::string& accept, std::uintmax_t limit,
                  std::function<void(const std::string& name)> picked);

// Files were written in the save's folder beside the store (a kept flight):
// the page copies them into the browser's storage with the store's next
// gathered copy, as it does after a write to the store itself, so they
// outlast the page's being closed soon after.
void PageFilesWritten();

}  // namespace engine
