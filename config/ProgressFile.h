#pragma once
// A player's progress as a small file they can carry between their
// computers and the browser: every stored value with its type, under the
// file's format version and the game's id, with a checksum over the rest.
//
//   {"checksum":"<16 hex digits>","format":1,"game":"<app id>",
//    "values":[{"key":"COIN_KEY","type":"int","value":120}, ...],
//    "flights":[{"name":"best-None.skyflight","data":"<base64>"}, ...]}
//
// The second format added the kept flights (the bests beside the saves, in
// their folder flights/); a first-format file, which has none, still
// imports and leaves the kept flights as they are. A second-format import
// makes the kept flights the file's.
//
// The checksum is FNV-1a (64 bits) over the document without its checksum,
// written compactly with its keys in order (how it is written, too). A file
// is refused whole, with the store left untouched, when it is too large, is
// not such a document, comes from another game, has a newer format, fails
// its checksum, or holds a value of the wrong type.

#include <cstdint>
#include <filesystem>
#include <string>

namespace config {

class ProgressFile final {
 public:
  static constexpr int formatVersion = 2;
  // 32 MiB: the values are a few kilobytes; a kept flight of a few minutes
  // is some 50 KiB (a third more in the file), and the daily sky keeps one a day.
  static constexpr std::uintmax_t maxBytes = 32u << 20;
  static constexpr std::uintmax_t maxFlightBytes = 16u << 20;  // the largest record the game reads
  static constexpr std::size_t maxValues = 4096;
  static constexpr std::size_t maxKeyLength = 128;
  static constexpr std::size_t maxStringLength = 64 * 1024;
  // The name Export and Import use in the player's folder.
  static constexpr const char* FileName = "skydart-progress.json";

  struct Result {
    bool ok = false;
    std::string message;  // what happened, in the player's words, on one line
    std::string note;     // the same in two short lines, for a dialog
    std::filesystem::path copy;  // import: where the replaced progress was kept
    int values = 0;
    int flights = 0;
    bool saved = true;  // import: false while the new values are held in memory only
  };

  // The store's values as the file's text.
  static std::string Text();

  // Writes the store's values to path (a temporary file beside it, then
  // renamed over it; private to the player).
  static Result Export(const std::filesystem::path& path);

  // Checks the file at path; when it is sound, keeps the current progress
  // beside the store (as a file of this format, so importing that copy undoes
  // the import), then replaces every stored value with the file's in one
  // transaction. On any refusal nothing changes.
  static Result Import(const std::filesystem::path& path);

  // Checks text as Import does, without changing anything: empty when the
  // text is a sound progress file, else why not.
  static std::string Check(const std::string& text);

  // Where Export and Import look by default: the user's documents folder
  // ($XDG_DOCUMENTS_DIR, else ~/Documents) when it exists, else the save
  // folder.
  static std::filesystem::path DefaultPath();
};

}  // namespace config
