#include "engine/prefs/Journal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "engine/prefs/Survey.h"

#ifndef MAP_POPULATE
#define MAP_POPULATE 0
#endif

namespace engine::prefs {

namespace {

// The file: a header in its first page, then the record area.
//   header: magic (8), store id (4), format (4), generation (4), unused (4),
//           header check (8), base sequence number (8), applied mark (8)
//   record: commit word (4), payload length (4), sequence number (8),
//           checksum (4), unused (4), payload, padded to 8 bytes
// The base and the applied mark are single aligned words, each written in
// one store, so a kill never leaves half of one.
constexpr std::uint64_t magic = 0x314e524a44594b53ull;  // "SKYDJRN1"
constexpr std::uint32_t format = 1;
constexpr std::size_t headerSize = 4096;
constexpr std::size_t recordHead = 24;
constexpr std::size_t fileSize = headerSize + Journal::Capacity;

enum Offset : std::size_t { MagicAt = 0, IdAt = 8, FormatAt = 12, GenerationAt = 16, CheckAt = 24, BaseAt = 32, AppliedAt = 40 };

enum Kind : unsigned char { Deleted = 0, Int = 1, Text = 2 };

std::uint64_t Hash(const unsigned char* bytes, std::size_t length, std::uint64_t hash = 14695981039346656037ull) {
  for (std::size_t i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;  // FNV-1a
  return hash;
}

template <typename T>
T Load(const unsigned char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

template <typename T>
void Store(unsigned char* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

std::uint64_t HeaderCheck(const unsigned char* header) { return Hash(header, CheckAt) ^ 0x5bd1e995u; }

// The commit word ties a record to its place in this journal: a record left
// over from before the journal last started again, or from another journal,
// never has the word its place expects.
std::uint32_t CommitWord(std::uint64_t seq, std::uint32_t generation) {
  const std::uint64_t mixed = (seq + generation) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::uint32_t>(mixed >> 32) | 1u;
}

std::uint32_t Checksum(const unsigned char* record, std::size_t payload) {
  std::uint64_t hash = Hash(record + 4, 12);
  hash = Hash(record + recordHead, payload, hash);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::size_t Padded(std::size_t length) { return (length + 7) & ~std::size_t{7}; }

void Put(std::string& out, const void* bytes, std::size_t length) {
  out.append(static_cast<const char*>(bytes), length);
}
void PutU32(std::string& out, std::uint32_t value) { Put(out, &value, 4); }

std::string Encode(const JournalRecord& record) {
  std::string out;
  out.push_back(record.deleteAll ? 1 : 0);
  PutU32(out, static_cast<std::uint32_t>(record.changes.size()));
  for (const auto& [key, value] : record.changes) {
    const unsigned char kind = !value ? Deleted : std::holds_alternative<std::int32_t>(*value) ? Int : Text;
    out.push_back(static_cast<char>(kind));
    PutU32(out, static_cast<std::uint32_t>(key.size()));
    out += key;
    if (kind == Int) {
      const std::int32_t number = std::get<std::int32_t>(*value);
      Put(out, &number, 4);
    } else if (kind == Text) {
      const std::string& text = std::get<std::string>(*value);
      PutU32(out, static_cast<std::uint32_t>(text.size()));
      out += text;
    }
  }
  return out;
}

bool Decode(const unsigned char* at, std::size_t length, JournalRecord& record) {
  std::size_t pos = 0;
  auto take = [&](std::size_t n) { return pos + n <= length ? (pos += n, at + pos - n) : nullptr; };
  const unsigned char* flags = take(1);
  const unsigned char* count = take(4);
  if (!flags || !count || *flags > 1) return false;
  record.deleteAll = *flags == 1;
  const auto changes = Load<std::uint32_t>(count);
  for (std::uint32_t i = 0; i < changes; ++i) {
    const unsigned char* kind = take(1);
    const unsigned char* keyLength = take(4);
    if (!kind || !keyLength || *kind > Text) return false;
    const auto keySize = Load<std::uint32_t>(keyLength);
    const unsigned char* key = take(keySize);
    if (!key) return false;
    std::optional<PrefStore::Value> value;
    if (*kind == Int) {
      const unsigned char* number = take(4);
      if (!number) return false;
      value = Load<std::int32_t>(number);
    } else if (*kind == Text) {
      const unsigned char* textLength = take(4);
      if (!textLength) return false;
      const auto textSize = Load<std::uint32_t>(textLength);
      const unsigned char* text = take(textSize);
      if (!text) return false;
      value = std::string(reinterpret_cast<const char*>(text), textSize);
    }
    record.changes.insert_or_assign(std::string(reinterpret_cast<const char*>(key), keySize), std::move(value));
  }
  return pos == length;
}

// Walks the records from the top of the area. `visit` is called with each
// sound record in order; the walk ends at the first place that holds no
// record of this journal (a record cut short by a kill, or the end).
// Returns why the area is damaged, or nothing.
template <typename Visit>
std::string Walk(const unsigned char* area, std::size_t length, std::uint64_t base, std::uint32_t generation,
                 Visit&& visit) {
  std::size_t at = 0;
  for (std::uint64_t seq = base;; ++seq) {
    if (at + recordHead > length) return at + recordHead > Journal::Capacity ? "" : "it is cut short";
    const unsigned char* record = area + at;
    if (Load<std::uint32_t>(record) != CommitWord(seq, generation) || Load<std::uint64_t>(record + 8) != seq) return "";
    const auto payload = Load<std::uint32_t>(record + 4);
    if (payload > length - at - recordHead)
      return at + recordHead + payload > Journal::Capacity ? "a record runs past its end" : "it is cut short";
    if (Load<std::uint32_t>(record + 16) != Checksum(record, payload)) return "a record's checksum does not match";
    JournalRecord decoded;
    decoded.seq = seq;
    if (!Decode(record + recordHead, payload, decoded)) return "a record cannot be read";
    if (!visit(std::move(decoded))) return "";
    at += Padded(recordHead + payload);
  }
}

}  // namespace

std::filesystem::path Journal::PathFor(const std::filesystem::path& storeFile) { return WithSuffix(storeFile, Suffix); }

JournalScan Journal::Scan(const std::filesystem::path& path, std::uint32_t storeId) {
  JournalScan scan;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return scan;
  scan.exists = true;
  struct stat info;
  std::string bytes;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), fileSize));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
  }
  ::close(fd);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < headerSize) {
    scan.damage = bytes.empty() ? "it is empty" : "it is cut short";
    return scan;
  }
  if (Load<std::uint64_t>(data + MagicAt) != magic || Load<std::uint32_t>(data + FormatAt) != format) {
    scan.damage = "it is not a journal this game writes";
    return scan;
  }
  if (Load<std::uint64_t>(data + CheckAt) != HeaderCheck(data)) {
    scan.damage = "its header is damaged";
    return scan;
  }
  scan.foreign = Load<std::uint32_t>(data + IdAt) != storeId;
  const auto applied = Load<std::uint64_t>(data + AppliedAt);
  scan.damage = Walk(data + headerSize, bytes.size() - headerSize, Load<std::uint64_t>(data + BaseAt),
                     Load<std::uint32_t>(data + GenerationAt), [&](JournalRecord&& record) {
                       if (record.seq > applied) scan.pending.push_back(std::move(record));
                       return true;
                     });
  return scan;
}

std::unique_ptr<Journal> Journal::Open(const std::filesystem::path& path, std::uint32_t storeId, std::string& why,
                                       JournalRecord* first) {
  // Made whole under another name and moved into place: a kill while it is
  // made never leaves a half-written journal where the next start looks.
  const std::filesystem::path made = WithSuffix(path, ".new");
  std::error_code ec;
  std::filesystem::remove(made, ec);
  if (!CreatePrivateFile(made, why)) return nullptr;
  auto journal = std::unique_ptr<Journal>(new Journal());
  journal->fd = ::open(made.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  auto fail = [&](const char* what) {
    const int error = errno;
    why = std::string(what) + ": " + std::strerror(error);
    std::filesystem::remove(made, ec);
    errno = error;
    return nullptr;
  };
  if (journal->fd < 0) return fail("cannot open it");
  // The blocks are given now, so no save ever waits for the file system to
  // find room for a page.
  if (const int rc = ::posix_fallocate(journal->fd, 0, static_cast<off_t>(fileSize)); rc != 0) {
    errno = rc;
    return fail("there is no room for it");
  }
  void* map = ::mmap(nullptr, fileSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, journal->fd, 0);
  if (map == MAP_FAILED) return fail("cannot map it");
  journal->map = static_cast<unsigned char*>(map);
  journal->size = fileSize;
  // Touching every page now takes the write faults here, at start-up,
  // rather than in the middle of a flight.
  for (std::size_t page = 0; page < fileSize; page += 4096) journal->map[page] = 0;
  unsigned char* header = journal->map;
  std::random_device random;
  Store<std::uint64_t>(header + MagicAt, magic);
  Store<std::uint32_t>(header + IdAt, storeId);
  Store<std::uint32_t>(header + FormatAt, format);
  Store<std::uint32_t>(header + GenerationAt, random());
  Store<std::uint64_t>(header + CheckAt, HeaderCheck(header));
  Store<std::uint64_t>(header + BaseAt, 1);
  Store<std::uint64_t>(header + AppliedAt, 0);
  if (first && !journal->Append(*first)) {
    errno = EFBIG;
    return fail("its first record does not fit");
  }
  std::filesystem::rename(made, path, ec);
  if (ec) {
    errno = ec.value();
    return fail("cannot move it into place");
  }
  return journal;
}

Journal::~Journal() {
  if (map) ::munmap(map, size);
  if (fd >= 0) ::close(fd);
}

bool Journal::Append(JournalRecord& record) {
  const std::string payload = Encode(record);
  const std::size_t at = tail.load(std::memory_order_relaxed);
  const std::size_t length = Padded(recordHead + payload.size());
  if (at + length > Capacity) return false;
  record.seq = published.load(std::memory_order_relaxed) + 1;
  unsigned char* out = map + headerSize + at;
  Store<std::uint32_t>(out + 4, static_cast<std::uint32_t>(payload.size()));
  Store<std::uint64_t>(out + 8, record.seq);
  std::memcpy(out + recordHead, payload.data(), payload.size());
  Store<std::uint32_t>(out + 16, Checksum(out, payload.size()));
  Store<std::uint32_t>(out + 20, 0);
  // The commit word last: until it is there the record does not exist.
  __atomic_store_n(reinterpret_cast<std::uint32_t*>(out), CommitWord(record.seq, Load<std::uint32_t>(map + GenerationAt)),
                   __ATOMIC_RELEASE);
  tail.store(at + length, std::memory_order_relaxed);
  published.store(record.seq);  // ordered with the worker's "sleeping" flag
  return true;
}

std::vector<JournalRecord> Journal::ReadRange(std::uint64_t after, std::uint64_t upTo) const {
  std::vector<JournalRecord> records;
  if (upTo <= after) return records;
  Walk(map + headerSize, Capacity, base.load(std::memory_order_acquire), Load<std::uint32_t>(map + GenerationAt), [&](JournalRecord&& record) {
    if (record.seq > upTo) return false;
    if (record.seq > after) records.push_back(std::move(record));
    return records.empty() || records.back().seq < upTo;
  });
  return records;
}

std::vector<JournalRecord> Journal::Unapplied() const { return ReadRange(Applied(), Published()); }

std::vector<JournalRecord> Journal::Read(std::uint64_t after) const { return ReadRange(after, Published()); }

void Journal::SetApplied(std::uint64_t seq) {
  __atomic_store_n(reinterpret_cast<std::uint64_t*>(map + AppliedAt), seq, __ATOMIC_RELEASE);
  applied.store(seq, std::memory_order_release);
}

void Journal::Reset() {
  const std::uint64_t last = published.load(std::memory_order_relaxed);
  SetApplied(last);
  base.store(last + 1, std::memory_order_release);
  __atomic_store_n(reinterpret_cast<std::uint64_t*>(map + BaseAt), last + 1, __ATOMIC_RELEASE);
  tail.store(0, std::memory_order_relaxed);
}

std::uint32_t StoreId(const std::filesystem::path& file) {
  unsigned char header[64];
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t got = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  if (got != static_cast<ssize_t>(sizeof header)) return 0;
  return static_cast<std::uint32_t>(header[60]) << 24 | static_cast<std::uint32_t>(header[61]) << 16 |
         static_cast<std::uint32_t>(header[62]) << 8 | header[63];
}

}  // namespace engine::prefs
