/*
 * Keeps drawn pictures, and notes about the first frame, as files in one folder. Rasterise tries
 * Load first; on a miss it draws the SVG and hands the surface to Store. Both find the file
 * through EntryPath and use the source's size and time to tell a stale entry. Picture files share
 * one layout, a Header, a path and packed pixel rows, which EntryBytes builds and ReadPixels
 * checks, while the two lists are plain text. A file that cannot be used counts as a miss, so the
 * caller simply draws again.
 */
#include "engine/sdl/PictureCache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include <unistd.h>

#include <SDL_image.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr char magic[4] = {'S', 'D', 'P', 'C'};
// The shown first frame is kept in the same form, under its own mark: the
// key's file fields hold the digest of what drew it.
constexpr char frameMagic[4] = {'S', 'D', 'F', 'F'};
constexpr const char* shownFrameFile = "first-frame.pic";
// Raise this when the Header, the pixel layout or Checksum changes: both loaders take a file of
// another version as a miss, and that is how old files retire.
constexpr std::uint32_t formatVersion = 1;
// Larger than any picture the game draws (a 4096-pixel square).
constexpr std::uint64_t maxPixelBytes = 4096ull * 4096ull * 4ull;

// Copied to and from the file as raw memory, so the order and width of the fields are the file
// format. The first eight fields fill 32 bytes, which puts the 64-bit ones on their natural
// boundary without padding, 56 bytes in all.
struct Header {
  char magic[4];
  std::uint32_t version;
  std::int32_t requestedW;
  std::int32_t requestedH;
  std::int32_t w;
  std::int32_t h;
  std::uint32_t pixelFormat;
  std::uint32_t pathBytes;
  std::uint64_t sourceBytes;
  std::int64_t sourceModified;
  std::uint64_t checksum;
};

// FNV-1a over 64-bit words, then the tail bytes: quick enough for a
// full-screen picture, and any damaged byte changes it.
std::uint64_t Checksum(const unsigned char* data, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    // Copied out rather than read through a cast pointer, since the data need not be aligned for
    // 64-bit reads. Twenty bytes make two words and four tail bytes.
    std::memcpy(&word, data + i, 8);
    hash = (hash ^ word) * 0x100000001b3ull;
  }
  for (; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3ull;
  return hash;
}

// What the key knows of the source file now; false when it cannot be read.
bool SourceStamp(const fs::path& source, std::uint64_t& bytes, std::int64_t& modified) {
  std::error_code ec;
  bytes = fs::file_size(source, ec);
  if (ec) return false;
  auto time = fs::last_write_time(source, ec);
  if (ec) return false;
  // Ticks of the file clock, compared only for equality and never shown as a date.
  modified = static_cast<std::int64_t>(time.time_since_epoch().count());
  return true;
}

// Written beside and renamed over: a reader sees the old file or the new.
void WriteWhole(const fs::path& file, const std::string& bytes) {
  std::error_code ec;
  // The error is not looked at here: without the folder the stream below fails to open, and the
  // write is given up there.
  fs::create_directories(file.parent_path(), ec);
  // Two games starting at once may write the same entry: each writes its
  // own file, and the last rename wins whole.
  std::ostringstream suffix;
  suffix << ".tmp" << ::getpid() << "-" << std::this_thread::get_id();
  fs::path temporary = file;
  temporary += suffix.str();
  {
    // The stream lives in its own block so that it is flushed and closed before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      fs::remove(temporary, ec);
      return;
    }
  }
  // The temporary file sits in the same folder, so the rename stays within one file system. If it
  // fails, the temporary file is removed and an earlier entry stays as it was.
  fs::rename(temporary, file, ec);
  if (ec) fs::remove(temporary, ec);
}

// The pixels that follow an entry's header, or null unless they are all
// there, nothing follows them and they are the ones written.
SDL_Surface* ReadPixels(std::istream& in, const Header& header) {
  if (header.w <= 0 || header.h <= 0) return nullptr;
  // Both sizes are known to be positive here, so the casts keep their values, and even the largest
  // 32-bit sizes multiply to just under 2^64, so the limit below is tested against a true product.
  const std::uint64_t rowBytes = static_cast<std::uint64_t>(header.w) * 4u;
  const std::uint64_t pixelBytes = rowBytes * static_cast<std::uint64_t>(header.h);
  if (SDL_BYTESPERPIXEL(header.pixelFormat) != 4 || pixelBytes > maxPixelBytes) return nullptr;
  // Allocated only after the limit check, so a damaged header cannot ask for a huge surface.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, header.w, header.h, 32, header.pixelFormat);
  if (!surface) return nullptr;
  auto* pixels = static_cast<unsigned char*>(surface->pixels);
  bool whole = true;
  // Read row by row because SDL may pad its rows: the file holds none of that padding, and pitch
  // may be larger than rowBytes.
  for (int row = 0; row < header.h && whole; ++row)
    whole = static_cast<bool>(in.read(reinterpret_cast<char*>(pixels + static_cast<std::size_t>(row) * surface->pitch),
                                      static_cast<std::streamsize>(rowBytes)));
  std::uint64_t sum = 0xcbf29ce484222325ull;
  if (whole) {
    // The checksum must run over the rows as one unpadded block, as EntryBytes made it. Hashing
    // row by row would not match: a picture 3 pixels wide has 12-byte rows, so the second 8-byte
    // word already spans two of them.
    if (static_cast<std::uint64_t>(surface->pitch) == rowBytes) {
      sum = Checksum(pixels, pixelBytes);
    } else {
      std::string packed;
      for (int row = 0; row < header.h; ++row)
        packed.append(reinterpret_cast<const char*>(pixels + static_cast<std::size_t>(row) * surface->pitch), rowBytes);
      sum = Checksum(reinterpret_cast<const unsigned char*>(packed.data()), packed.size());
    }
  }
  if (!whole || in.peek() != std::char_traits<char>::eof() || sum != header.checksum) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

// An entry's bytes: the header (its size, format and checksum filled in
// here), the path, then the pixels row after row.
std::string EntryBytes(Header header, const std::string& path, SDL_Surface* surface) {
  header.w = surface->w;
  header.h = surface->h;
  header.pixelFormat = surface->format->format;
  header.pathBytes = static_cast<std::uint32_t>(path.size());
  // Four bytes a pixel is a precondition, which Store and StoreShownFrame check before they call.
  const std::size_t rowBytes = static_cast<std::size_t>(surface->w) * 4u;
  std::string packed;
  packed.reserve(rowBytes * static_cast<std::size_t>(surface->h));
  for (int row = 0; row < surface->h; ++row)
    packed.append(static_cast<const char*>(surface->pixels) + static_cast<std::size_t>(row) * surface->pitch, rowBytes);
  header.checksum = Checksum(reinterpret_cast<const unsigned char*>(packed.data()), packed.size());
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  bytes += path;
  bytes += packed;
  return bytes;
}

}  // namespace

SDL_Surface* RasteriseSvg(const fs::path& source, int w, int h) {
  SDL_RWops* rw = SDL_RWFromFile(source.c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, w, h);
  // SDL_image leaves the stream open, so it is closed here whether or not the drawing worked.
  SDL_RWclose(rw);
  return surface;
}

// An empty result switches off a cache built on it. With HOME=/home/me, no XDG_CACHE_HOME and the
// folder name "game", the result is /home/me/.cache/game/pictures.
fs::path PictureCache::DefaultFolder(const std::string& dataFolder) {
  if (dataFolder.empty()) return {};
  // The XDG rule: a relative XDG_CACHE_HOME is ignored.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
    return fs::path(cache) / dataFolder / "pictures";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return fs::path(home) / ".cache" / dataFolder / "pictures";
  return {};
}

// The name depends on path and size but not on the file's stamp, so an edited SVG maps to the same
// name and its new entry replaces the stale one. Two keys with the same hash would share a file;
// Load tells them apart by the size and path stored inside.
fs::path PictureCache::EntryPath(const fs::path& source, int w, int h) const {
  std::string key = source.string() + "\n" + std::to_string(w) + "x" + std::to_string(h);
  std::uint64_t hash = Checksum(reinterpret_cast<const unsigned char*>(key.data()), key.size());
  // Sixteen hex digits, ".pic" and the terminator take 21 of these bytes.
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.pic", static_cast<unsigned long long>(hash));
  return folder / name;
}

SDL_Surface* PictureCache::Load(const fs::path& source, int w, int h) const {
  if (folder.empty()) return nullptr;
  std::uint64_t bytes = 0;
  std::int64_t modified = 0;
  // The source must still be readable even when its picture is kept, because the entry can only be
  // judged against the file as it is now.
  if (!SourceStamp(source, bytes, modified)) return nullptr;
  std::ifstream in(EntryPath(source, w, h), std::ios::binary);
  if (!in) return nullptr;
  Header header{};
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return nullptr;
  // The path length is bounded here, before the string below is allocated from it.
  if (std::memcmp(header.magic, magic, sizeof magic) != 0 || header.version != formatVersion ||
      header.requestedW != w || header.requestedH != h || header.sourceBytes != bytes ||
      header.sourceModified != modified || header.pathBytes > 4096)
    return nullptr;
  std::string path(header.pathBytes, '\0');
  if (!in.read(path.data(), static_cast<std::streamsize>(path.size())) || path != source.string()) return nullptr;
  // The stream now stands at the first pixel byte, where ReadPixels expects it.
  return ReadPixels(in, header);
}

// The surface stays the caller's. A null one is ignored, so Rasterise can pass on a failed drawing
// unchecked.
void PictureCache::Store(const fs::path& source, int w, int h, SDL_Surface* surface) const {
  if (folder.empty() || !surface || surface->format->BytesPerPixel != 4) return;
  Header header{};
  std::memcpy(header.magic, magic, sizeof magic);
  header.version = formatVersion;
  header.requestedW = w;
  header.requestedH = h;
  const std::string path = source.string();
  // The same path limit as in Load; a longer path would be written on every run and refused on
  // every read.
  if (!SourceStamp(source, header.sourceBytes, header.sourceModified) || path.size() > 4096) return;
  WriteWhole(EntryPath(source, w, h), EntryBytes(header, path, surface));
}

SDL_Surface* PictureCache::Rasterise(const fs::path& source, int w, int h) const {
  if (SDL_Surface* kept = Load(source, w, h)) return kept;
  SDL_Surface* surface = RasteriseSvg(source, w, h);
  Store(source, w, h, surface);
  return surface;
}

PictureCache::Wanted PictureCache::FirstFrame() const {
  Wanted wanted;
  if (folder.empty()) return wanted;
  std::ifstream in(folder / "first-frame.txt");
  std::string line;
  // Each line: width, height, then the asset's path (which may hold blanks).
  while (std::getline(in, line) && wanted.size() < 256) {
    std::istringstream fields(line);
    int w = 0;
    int h = 0;
    std::string path;
    // A bad line is skipped and the rest still count. Zero is let through, as it asks for a
    // picture's natural size.
    if (!(fields >> w >> h) || w < 0 || h < 0 || w > 4096 || h > 4096) continue;
    // Skips the blanks after the height, then takes the rest of the line: "64 0 ui/my ship.svg"
    // gives 64, 0 and "ui/my ship.svg".
    std::getline(fields >> std::ws, path);
    if (!path.empty()) wanted.emplace_back(path, w, h);
  }
  return wanted;
}

void PictureCache::StoreFirstFrame(const Wanted& wanted) const {
  if (folder.empty()) return;
  // The list replaces the old file whole. A path with a line break is left out, as it would read
  // back as two lines.
  std::string text;
  for (const auto& [path, w, h] : wanted)
    if (path.find('\n') == std::string::npos) text += std::to_string(w) + " " + std::to_string(h) + " " + path + "\n";
  WriteWhole(folder / "first-frame.txt", text);
}

PictureCache::Lines PictureCache::FirstFrameTexts() const {
  Lines lines;
  if (folder.empty()) return lines;
  std::ifstream in(folder / "first-frame-texts.txt");
  std::string line;
  // Each line: the size, 0 or 1 for bold, then the text itself.
  while (std::getline(in, line) && lines.size() < 256) {
    std::istringstream fields(line);
    int size = 0;
    int bold = 0;
    // Exactly one blank is taken after the bold flag, so a text keeps its own leading blanks: "24
    // 1  Play" gives " Play" at size 24, bold.
    if (!(fields >> size >> bold) || size <= 0 || size > 1024 || (bold != 0 && bold != 1) || fields.get() != ' ')
      continue;
    std::string text;
    std::getline(fields, text);
    if (!text.empty()) lines.emplace_back(text, size, bold == 1);
  }
  return lines;
}

void PictureCache::StoreFirstFrameTexts(const Lines& lines) const {
  if (folder.empty()) return;
  std::string text;
  for (const auto& [line, size, bold] : lines)
    if (!line.empty() && line.find_first_of("\r\n") == std::string::npos)
      text += std::to_string(size) + (bold ? " 1 " : " 0 ") + line + "\n";
  WriteWhole(folder / "first-frame-texts.txt", text);
}

// The digest is handed back unjudged; the caller compares it with that of its own frame before
// using the pixels.
PictureCache::ShownFrame PictureCache::LoadShownFrame() const {
  if (folder.empty()) return {};
  std::ifstream in(folder / shownFrameFile, std::ios::binary);
  Header header{};
  if (!in || !in.read(reinterpret_cast<char*>(&header), sizeof header)) return {};
  // No path is stored with a frame, so its pixels follow the header directly and any other path
  // length marks a foreign file.
  if (std::memcmp(header.magic, frameMagic, sizeof frameMagic) != 0 || header.version != formatVersion ||
      header.pathBytes != 0)
    return {};
  SDL_Surface* pixels = ReadPixels(in, header);
  if (!pixels) return {};
  return {header.sourceBytes, pixels};
}

// There is one such file, so each call replaces the last frame. The frame stays the caller's.
void PictureCache::StoreShownFrame(std::uint64_t digest, SDL_Surface* frame) const {
  if (folder.empty() || !frame || frame->format->BytesPerPixel != 4) return;
  Header header{};
  std::memcpy(header.magic, frameMagic, sizeof frameMagic);
  header.version = formatVersion;
  header.sourceBytes = digest;
  WriteWhole(folder / shownFrameFile, EntryBytes(header, {}, frame));
}

}  // namespace engine
