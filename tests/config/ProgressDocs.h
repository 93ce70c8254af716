#pragma once
// What the progress-file tests share: reading and writing whole files, and
// signing a document the way the game signs one, so a test can make a file
// that is sound in every way but the one it checks.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace progress_test {

inline std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes the file whole, making its folder first if it has none yet.
inline void Write(const std::filesystem::path& path, const std::string& text) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// FNV-1a over the document without its checksum, as the game signs it.
inline std::string Signed(nlohmann::json doc) {
  doc.erase("checksum");
  const std::string body = doc.dump();
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : body) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  doc["checksum"] = hex;
  return doc.dump(1, '\t');
}

}  // namespace progress_test
