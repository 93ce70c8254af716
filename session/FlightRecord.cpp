/*
 * Turns a finished flight into a compact, checksummed run of bytes and back, and moves those bytes
 * into files and links. EncodeRecord and DecodeRecord go through the fields in the same order with
 * no names between them, so a field added or moved in one has to be matched in the other.
 * SaveRecord, LoadRecord and RecordLinkFragment all rest on that pair and share its one format.
 */
#include "session/FlightRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

#include "config/PlayerSettings.h"

namespace session {
namespace {

constexpr std::array<std::uint8_t, 8> magic = {'S', 'K', 'Y', 'F', 'L', 'T', 0x0D, 0x0A};

// Which fields of a run of frames differ from the run before.
enum FrameFlag : std::uint8_t {
  // These values are part of the stored format. A cleared New bit tells the reader to keep the
  // value of the run before, while Down, Held, Up and HasStick are stated outright in each run.
  Down = 1 << 0,
  Held = 1 << 1,
  Up = 1 << 2,
  NewPosition = 1 << 3,
  NewDeltaTime = 1 << 4,
  NewTurn = 1 << 5,
  HasStick = 1 << 6,
  NewStick = 1 << 7,
};

// Appends values low byte first whatever the machine's own order, so 0x1234 as U16 becomes 34 12.
// Floats go in as their raw bits and come back exactly, which rounding through text could spoil.
class Writer {
 public:
  std::vector<std::uint8_t> bytes;
  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U16(std::uint16_t v) { Raw(v, 2); }
  void U32(std::uint32_t v) { Raw(v, 4); }
  void U64(std::uint64_t v) { Raw(v, 8); }
  void F32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U64(bits);
  }
  void VarUint(std::uint64_t v) {
    // Seven bits go into each byte, low ones first, and the top bit says that more follow: 300
    // becomes 0xAC 0x02, and a run below 128 takes one byte.
    while (v >= 0x80) {
      U8(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    U8(static_cast<std::uint8_t>(v));
  }

 private:
  void Raw(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
};

// Reads the Writer's values back. The first read past the end clears ok, and from then on reads
// give 0 without moving, so a caller may read several fields and test ok once before trusting
// them.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : bytes(b) {}
  bool ok = true;
  std::size_t left() const { return bytes.size() - at; }
  std::uint8_t U8() { return static_cast<std::uint8_t>(Raw(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Raw(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Raw(4)); }
  std::uint64_t U64() { return Raw(8); }
  float F32() {
    std::uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  double F64() {
    std::uint64_t bits = U64();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  // At most 5 bytes: counts never exceed 32 bits.
  std::uint64_t VarUint() {
    std::uint64_t v = 0;
    // Five groups of 7 bits can hold 35 bits, so the caller still has to bound the value.
    for (int shift = 0; shift < 35; shift += 7) {
      std::uint8_t b = U8();
      if (!ok) return 0;
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    ok = false;
    return 0;
  }

 private:
  std::uint64_t Raw(int n) {
    if (!ok || left() < static_cast<std::size_t>(n)) {
      ok = false;
      return 0;
    }
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    at += static_cast<std::size_t>(n);
    return v;
  }
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

const char* EndingName(FlightEnding ending) {
  switch (ending) {
    case FlightEnding::Crashed: return "crashed";
    case FlightEnding::Completed: return "completed";
    case FlightEnding::Left: return "left";
  }
  return "crashed";
}

// The common CRC-32, as zlib computes it, worked a byte at a time from a table built once on the
// first call. The text "123456789" gives 0xCBF43926, and no bytes give 0.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Writes the header, the frames and the result, then a checksum over them. Consecutive frames with
// equal time step and input become one run, which carries just the values that changed. A button
// held for 90 frames with nothing else changing after the press costs two bytes, the flags and the
// length.
std::vector<std::uint8_t> EncodeRecord(const FlightRecord& record) {
  Writer w;
  w.bytes.reserve(64 + record.frames.size() / 2);
  for (std::uint8_t b : magic) w.U8(b);
  w.U8(RecordFormatVersion);
  w.U16(static_cast<std::uint16_t>(record.simulationVersion));
  w.U64(record.setup.seed);
  w.U8(static_cast<std::uint8_t>(record.setup.mode));
  w.U32(static_cast<std::uint32_t>(record.setup.level));
  w.U32(static_cast<std::uint32_t>(record.setup.goal));
  w.U8(static_cast<std::uint8_t>(record.setup.plane));
  w.U8(static_cast<std::uint8_t>(record.setup.spawnPoint));
  w.F64(record.setup.fixedPhase);
  w.U8(static_cast<std::uint8_t>(record.setup.steeringPercent));
  w.U8(static_cast<std::uint8_t>(record.setup.keyTurnPercent));
  w.U32(static_cast<std::uint32_t>(record.frames.size()));
  FlightFrame previous{};
  for (std::size_t i = 0; i < record.frames.size();) {
    const FlightFrame& f = record.frames[i];
    std::size_t run = 1;
    while (i + run < record.frames.size() && record.frames[i + run].deltaTime == f.deltaTime &&
           record.frames[i + run].input == f.input)
      ++run;
    const engine::InputSample& in = f.input;
    const engine::InputSample& was = previous.input;
    std::uint8_t flags = (in.down ? Down : 0) | (in.held ? Held : 0) | (in.up ? Up : 0) | (in.hasStick ? HasStick : 0);
    // The first run writes position, time step and turn even when they equal the defaults, so the
    // record does not depend on what a fresh FlightFrame holds.
    bool first = i == 0;
    if (first || in.position != was.position) flags |= NewPosition;
    if (first || f.deltaTime != previous.deltaTime) flags |= NewDeltaTime;
    if (first || in.turn != was.turn) flags |= NewTurn;
    // A stick that returns after an absence is written again, because the reader zeroes it while
    // there is none.
    if (in.hasStick && (!was.hasStick || in.stick != was.stick)) flags |= NewStick;
    w.U8(flags);
    if (flags & NewDeltaTime) w.F32(f.deltaTime);
    if (flags & NewPosition) {
      w.F32(in.position.x);
      w.F32(in.position.y);
    }
    if (flags & NewTurn) w.F32(in.turn);
    if (flags & NewStick) {
      w.F32(in.stick.x);
      w.F32(in.stick.y);
    }
    w.VarUint(run);
    previous = f;
    i += run;
  }
  const FlightResult& r = record.result;
  w.U32(static_cast<std::uint32_t>(r.score));
  w.U32(static_cast<std::uint32_t>(r.kills));
  w.U32(static_cast<std::uint32_t>(r.coins));
  w.F64(r.time);
  w.U8(static_cast<std::uint8_t>(r.ending));
  w.U64(r.stateHash);
  w.U32(Crc32(w.bytes));
  return std::move(w.bytes);
}

// Reads what EncodeRecord wrote, field for field. The record is built in a local and handed over
// at the end, so the caller's stays as it was on failure. Messages start with a verb, for
// LoadRecord to put the file name in front.
bool DecodeRecord(std::span<const std::uint8_t> bytes, FlightRecord& record, std::string& error) {
  constexpr std::size_t smallest = magic.size() + 1 + 2 + 8 + 1 + 4 + 4 + 1 + 1 + 8 + 4 + 4 * 3 + 8 + 1 + 8 + 4;
  if (bytes.size() > maxRecordBytes) {
    error = "is too large to be a flight record (" + std::to_string(bytes.size()) + " bytes)";
    return false;
  }
  if (bytes.size() < magic.size() || !std::equal(magic.begin(), magic.end(), bytes.begin())) {
    error = "is not a Sky Dart flight record";
    return false;
  }
  if (bytes.size() < smallest) {
    error = "is cut short";
    return false;
  }
  Reader crcReader(bytes.subspan(bytes.size() - 4));
  // The sum is checked before the format and version, so a damaged byte there is reported as
  // damage and not as another version.
  if (crcReader.U32() != Crc32(bytes.first(bytes.size() - 4))) {
    error = "is damaged (its checksum does not match)";
    return false;
  }
  // With the checksum left out of this span, left() == 0 later means that nothing follows the
  // result.
  Reader r(bytes.first(bytes.size() - 4));
  for (std::size_t i = 0; i < magic.size(); ++i) r.U8();
  if (int format = r.U8(); format != RecordFormatVersion) {
    error = "has a record format (" + std::to_string(format) + ") this version of the game cannot read";
    return false;
  }
  FlightRecord read;
  read.simulationVersion = r.U16();
  if (read.simulationVersion != SimulationVersion) {
    error = read.simulationVersion < SimulationVersion
                ? "was made with an older version of the game, whose flights fly differently"
                : "was made with a newer version of the game";
    return false;
  }
  read.setup.seed = r.U64();
  std::uint8_t mode = r.U8();
  read.setup.level = static_cast<std::int32_t>(r.U32());
  read.setup.goal = static_cast<std::int32_t>(r.U32());
  read.setup.plane = r.U8();
  read.setup.spawnPoint = r.U8();
  read.setup.fixedPhase = r.F64();
  read.setup.steeringPercent = r.U8();
  read.setup.keyTurnPercent = r.U8();
  std::uint32_t frameCount = r.U32();
  // A level or goal stored above 2147483647 turns negative in its cast and fails here. The negated
  // range test on the phase also refuses NaN, which compares false with both bounds.
  if (read.setup.seed > seedMask || mode > static_cast<int>(config::GameConstants::GameMode::None) ||
      read.setup.level < 1 || read.setup.goal < 0 || read.setup.plane > 63 ||
      read.setup.spawnPoint > 63 || !(read.setup.fixedPhase >= 0.0 && read.setup.fixedPhase < 1.0) ||
      read.setup.steeringPercent < config::PlayerSettings::minRate ||
      read.setup.steeringPercent > config::PlayerSettings::maxRate ||
      read.setup.keyTurnPercent < config::PlayerSettings::minRate ||
      read.setup.keyTurnPercent > config::PlayerSettings::maxRate) {
    error = "names a sky the game does not have";
    return false;
  }
  read.setup.mode = static_cast<config::GameConstants::GameMode>(mode);
  if (frameCount > maxRecordFrames) {
    error = "holds more frames (" + std::to_string(frameCount) + ") than any flight";
    return false;
  }
  // No room is made up front from the count alone: a tiny hostile file
  // could claim the most frames. The list grows with the runs actually read.
  FlightFrame current{};
  while (read.frames.size() < frameCount) {
    std::uint8_t flags = r.U8();
    current.input.down = flags & Down;
    current.input.held = flags & Held;
    current.input.up = flags & Up;
    current.input.hasStick = flags & HasStick;
    if (flags & NewDeltaTime) current.deltaTime = r.F32();
    // Braces evaluate their elements from left to right, so x is read before y; the arguments of a
    // plain call would have no such order.
    if (flags & NewPosition) current.input.position = {r.F32(), r.F32()};
    if (flags & NewTurn) current.input.turn = r.F32();
    if (flags & NewStick) current.input.stick = {r.F32(), r.F32()};
    if (!current.input.hasStick) current.input.stick = {0.0f, 0.0f};
    // The first run has no earlier stick to keep, so claiming one without giving it counts as a
    // failed read.
    if ((current.input.hasStick && !(flags & NewStick) && read.frames.empty())) r.ok = false;
    std::uint64_t run = r.VarUint();
    if (!r.ok) break;
    // A turn has to be -1, 0 or 1; NaN fails these comparisons too.
    bool sane = std::isfinite(current.deltaTime) && current.deltaTime > 0.0f && current.deltaTime <= 1.0f &&
                Finite(current.input.position) && Finite(current.input.stick) && std::abs(current.input.turn) <= 1.0f &&
                (current.input.turn == 0.0f || std::abs(current.input.turn) == 1.0f);
    // A run of 0 would add no frames, and one longer than what is left would overshoot the count:
    // with 100 frames announced and 90 read, a run of 11 is refused.
    if (!sane || run == 0 || run > frameCount - read.frames.size()) {
      error = "holds a frame no flight could have (at frame " + std::to_string(read.frames.size()) + ")";
      return false;
    }
    read.frames.insert(read.frames.end(), static_cast<std::size_t>(run), current);
  }
  FlightResult& res = read.result;
  res.score = static_cast<std::int32_t>(r.U32());
  res.kills = static_cast<std::int32_t>(r.U32());
  res.coins = static_cast<std::int32_t>(r.U32());
  res.time = r.F64();
  std::uint8_t ending = r.U8();
  res.stateHash = r.U64();
  if (!r.ok) {
    error = "is cut short";
    return false;
  }
  if (r.left() != 0 || ending > static_cast<int>(FlightEnding::Left) || !std::isfinite(res.time)) {
    error = "is damaged (its end does not read as a result)";
    return false;
  }
  res.ending = static_cast<FlightEnding>(ending);
  record = std::move(read);
  return true;
}

// Writes the bytes to a file beside the target and renames it into place once complete, so a
// failed write leaves an earlier record under that name as it was.
bool SaveRecord(const std::filesystem::path& file, const FlightRecord& record, std::string& error) {
  const std::vector<std::uint8_t> bytes = EncodeRecord(record);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  // The temporary file is made afresh, never opened through whatever has its
  // name already: a link planted there would be written through.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // A leftover under the temporary name is removed and the open tried once more; a second failure
  // is reported.
  if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0)
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot write " + temporary.string() + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0600);
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    // A signal can interrupt write before it has taken any bytes; that is no failure, so the same
    // piece is offered again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // fsync comes before the rename, so the final name does not point at data that has yet to reach
  // the disk.
  bool whole = written == bytes.size() && ::fsync(fd) == 0;
  // Kept now because close may change errno before the message is made.
  int saved = errno;
  ::close(fd);
  if (!whole) {
    error = "cannot write " + file.string() + ": " + std::strerror(saved);
    std::filesystem::remove(temporary, ec);
    return false;
  }
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    // The message has to be built first, since the remove below overwrites ec.
    error = "cannot write " + file.string() + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

bool LoadRecord(const std::filesystem::path& file, FlightRecord& record, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + " cannot be opened";
    return false;
  }
  // Read at most one byte past the bound, so an oversized file is refused
  // without reading it all.
  std::vector<std::uint8_t> bytes;
  std::array<char, 65536> chunk;
  while (in && bytes.size() <= maxRecordBytes) {
    in.read(chunk.data(), chunk.size());
    // gcount is what the last read really got, so a short final chunk adds no stale bytes from the
    // one before.
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + in.gcount());
  }
  if (!DecodeRecord(bytes, record, error)) {
    error = file.string() + " " + error;
    return false;
  }
  return true;
}

// Gives the encoded record as URL-safe base64 without padding, so the text can stand in a link
// unescaped.
std::string RecordLinkFragment(const FlightRecord& record) {
  static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  const std::vector<std::uint8_t> bytes = EncodeRecord(record);
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    if (n > 1) v |= std::uint32_t{bytes[i + 1]} << 8;
    if (n > 2) v |= bytes[i + 2];
    // n bytes give n + 1 letters: three give four, and a lone last byte 0xFF makes v 0xFF0000,
    // whose indexes 63 and 48 read "_w".
    for (std::size_t k = 0; k <= n; ++k) text.push_back(letters[(v >> (18 - 6 * k)) & 63]);
  }
  return text;
}

}  // namespace session
