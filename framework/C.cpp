/*
 * Turns the packaged text, preference, scene and clock data that callers hand in or name into
 * values, and moves or removes scene objects for them. Vector text passes through a chain:
 * GetVector3 takes its numbers from GetFloatValues, which cuts the pieces and has ParseFloat read
 * each one, catching what that throws. Both UTF-8 conversions rest on one validator, and
 * ParseDataAsset serves the LoadDataAsset templates in the header. The functions keep no state of
 * their own between calls; what outlasts a call lives in the scene or the preference store.
 */
#include "framework/C.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/Button.h"
#include "engine/Log.h"
#include "engine/MeshBounds.h"
#include "engine/MeshRenderer.h"
#include "engine/prefs/PrefStore.h"
#include "engine/World.h"
#include "framework/ExtensionMethods.h"
#include "framework/NumberText.h"

namespace framework {

// Counts lines and columns by walking the text up to the reported offset. For "{", a newline, two
// blanks and a stray x, the parser reports byte 5, so four characters are walked and the message
// says 2:3. Columns count bytes, so an accented letter before the mistake moves the column by more
// than one.
nlohmann::json C::ParseDataAsset(const std::string& typeName, const std::string& text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    // The parser reports a byte offset just past the offending character;
    // turn it into the line and column an editor shows.
    std::size_t offset = error.byte == 0 ? 0 : error.byte - 1;
    if (offset > text.size()) offset = text.size();
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    // The library's message opens with its own error id and position; cutting up to "syntax error"
    // keeps the position from appearing twice.
    std::string what = error.what();
    auto detail = what.find("syntax error");
    throw DataAssetError(typeName + ".json:" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                         (detail == std::string::npos ? what : what.substr(detail)));
  }
}

}  // namespace framework

namespace framework {
namespace {

// Text of blanks alone gives an empty string, which ParseFloat then rejects as no number.
std::string Trim(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

// One number in the game's text format ("1.5", "-2", "+3e2", with spaces
// around it allowed). Throws std::invalid_argument with the reason.
float ParseFloat(const std::string& piece) {
  std::string text = Trim(piece);
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // Drops one leading plus, but not before a second sign: "+-5" stays whole so that strtof refuses
  // it, where "-5" alone would have passed. A lone "+" is kept and refused as well.
  if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-' && begin[1] != '+') ++begin;
  // strtof, not from_chars: the browser build's standard library has no
  // floating-point from_chars. The game never sets a locale, so the decimal
  // point is '.'; strtof's extras (leading blanks, hexadecimal) are no
  // numbers of the game's format.
  const std::string number(begin, end);
  // The blank test is still needed after Trim: "+ 5" has become " 5" here, and strtof would skip
  // that blank.
  if (number.empty() || std::isspace(static_cast<unsigned char>(number.front())) ||
      number.find_first_of("xX") != std::string::npos)
    throw std::invalid_argument("'" + piece + "' is not a number");
  // strtof sets errno on a range error but does not clear it on success, so a stale ERANGE from an
  // earlier call would reject a good number.
  errno = 0;
  char* stop = nullptr;
  const float result = std::strtof(number.c_str(), &stop);
  // The whole piece must be consumed; "1.5abc" stops at the a and is refused instead of being read
  // as 1.5.
  if (stop != number.c_str() + number.size()) throw std::invalid_argument("'" + piece + "' is not a number");
  if (errno == ERANGE) throw std::invalid_argument("'" + piece + "' is out of range");
  return result;
}

// Length of the well-formed UTF-8 sequence starting at i, or 0.
std::size_t Utf8SequenceLength(const unsigned char* s, std::size_t size, std::size_t i) {
  unsigned char c = s[i];
  if (c < 0x80) return 1;
  std::size_t length;
  std::uint32_t code;
  // The first byte decides the length and gives the top bits of the code point. C0 and C1 could
  // only begin overlong forms, and F5 upwards would pass U+10FFFF, so they fall to the last branch
  // together with stray continuation bytes.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    code = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    code = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    code = c & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input is malformed; this test also keeps the loop below
  // inside the buffer.
  if (i + length > size) return 0;
  // Each continuation byte must look like 10xxxxxx and adds six bits. E2 82 AC starts as 0x2,
  // becomes 0x82 and ends as 0x20AC, the euro sign.
  for (std::size_t k = 1; k < length; ++k) {
    if ((s[i + k] & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (s[i + k] & 0x3Fu);
  }
  // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
  if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000)) return 0;
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  if (code > 0x10FFFF) return 0;
  return length;
}

// Steps from sequence to sequence, so each check begins where a first byte must stand. Empty input
// counts as well formed and nothing is read from s.
bool IsWellFormedUtf8(const unsigned char* s, std::size_t size) {
  for (std::size_t i = 0; i < size;) {
    std::size_t length = Utf8SequenceLength(s, size, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace

// NaN is turned to 0 before the clamp, which would let it through to lround, whose result is then
// unspecified. Halves round away from zero: 0.5 gives 127.5 and so 128.
Color32 Color32::From(const engine::Color& color) {
  auto channel = [](float value) {
    float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
  };
  return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

// The path is only put together; no folder is created here. If uname fails, the name is empty and
// the documents branch is taken. An empty variable counts as unset there: XDG_DOCUMENTS_DIR comes
// first, then HOME, then the current folder. On Windows, a missing APPDATA gives an empty string.
std::string C::OS_APP_DATA_PATH() {
  struct utsname system {};
  std::string osName = ::uname(&system) == 0 ? system.sysname : "";
  if (osName.find("Windows") != std::string::npos) {
    const char* appData = std::getenv("APPDATA");
    return appData ? appData : "";
  }
  std::filesystem::path documents;
  if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && *xdg) {
    documents = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    documents = std::filesystem::path(home) / "Documents";
  } else {
    documents = std::filesystem::current_path();
  }
  return (documents / "Library").string();
}

// Activation comes first, so passing the same object twice leaves it inactive.
void C::ToggleObjects(engine::GameObject* activeObj, engine::GameObject* deActiveObj) {
  if (activeObj) {
    activeObj->SetActive(true);
  } else {
    engine::Log::Warning("ToggleObjects: no object to activate");
  }
  if (deActiveObj) {
    deActiveObj->SetActive(false);
  } else {
    engine::Log::Warning("ToggleObjects: no object to deactivate");
  }
}

void C::ToggleObjects(bool objState, const std::vector<engine::Ref<engine::GameObject>>* objects) {
  std::string state = objState ? "active" : "inactive";
  if (!objects) {
    engine::Log::Warning("ToggleObjects: no objects to set ", state);
    return;
  }
  for (const auto& object : *objects) {
    if (engine::GameObject* o = object.get()) {
      o->SetActive(objState);
    } else {
      engine::Log::Warning("ToggleObjects: missing object, not set ", state);
    }
  }
}

std::string C::GetOrdinalNumber(int value) {
  const char* suffix = value == 1 ? "st" : value == 2 ? "nd" : value == 3 ? "rd" : "th";
  return std::to_string(value) + suffix;
}

// Validates first and then copies the bytes unchanged. Empty input gives an empty string, not
// nullopt, so callers can tell it from malformed input.
std::optional<std::string> C::GetUtf8String(const std::vector<std::uint8_t>& bytes) {
  if (!IsWellFormedUtf8(bytes.data(), bytes.size())) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

std::optional<std::vector<std::uint8_t>> C::GetUtf8Bytes(const std::string& text) {
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  if (!IsWellFormedUtf8(data, text.size())) return std::nullopt;
  return std::vector<std::uint8_t>(data, data + text.size());
}

// localtime_r fills the local struct, where localtime would share one static result between
// threads.
std::string C::GetTimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &local);
  return buffer;
}

// The buffer fits exactly: the hash sign, six digits and the terminator.
std::string C::ColorToHex(const Color32& color) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", color.r, color.g, color.b);
  return buffer;
}

// A quarter of the way through 10 to 20 gives 12.5. The range may run downwards, as nothing here
// needs x to be below y.
float C::GetRangeValue(float normalValue, glm::vec2 range) { return range.x + (range.y - range.x) * normalValue; }

float C::GetRangeValue(float normalValue, float min, float max) { return (max - min) * normalValue + min; }

// Thresholds are tested from the largest down, since a billion also passes the smaller ones.
// 2,500,000 becomes 2.5 and then "2M"; 999,999 stays "999K" because nothing is rounded up.
std::string C::GetMoneyFormat(double money) {
  // A whole count of units; past the 32-bit range (a balance no one earns)
  // it is still written out in full rather than wrapping round.
  auto whole = [](double units) {
    double truncated = std::trunc(units);
    // Converting a double outside the 32-bit range to an integer is undefined, so larger counts
    // are printed as doubles. The largest finite double divided by a billion has about 300 digits,
    // which the buffer below holds.
    if (truncated <= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
      return std::to_string(static_cast<std::int32_t>(truncated));
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", truncated);
    return std::string(buffer);
  };
  // Without this test positive infinity would pass the first threshold and get a "B".
  if (std::isfinite(money)) {
    if (money >= 1'000'000'000.0) return whole(money / 1'000'000'000.0) + "B";
    if (money >= 1'000'000.0) return whole(money / 1'000'000.0) + "M";
    if (money >= 1'000.0) return whole(money / 1'000.0) + "K";
  }
  return DefaultFormat(money);
}

// The position is worked out from the start point and the elapsed time, not added up step by step,
// so rounding errors do not pile up and moves made by other code are overwritten. Going from 0 to
// 10 at speed 2, one second gives t = 0.2 and position 2. The speed must be above zero: otherwise
// t never rises, and the routine runs on as long as the transform exists.
engine::Routine C::LerpObj(engine::Ref<engine::Transform> transform, glm::vec3 target, float speed) {
  // Time here is fixed-step time: the routine advances once per physics
  // step, and two steps inside one frame must not see the same instant.
  auto fixedTime = [](const engine::Transform& t) {
    return static_cast<double>(t.gameObject().world().time().fixedStepCount) * engine::Time::fixedDeltaTime;
  };
  if (!transform) co_return;
  double startTime = fixedTime(*transform);
  glm::vec3 start = transform->position();
  float journeyLength = glm::distance(start, target);
  // The reference is resolved again after every wait, because the object may have been removed
  // while the routine was suspended.
  while (engine::Transform* moved = transform.get()) {
    // This check must precede the division below: when start and target coincide, journeyLength is
    // 0 and the routine ends here on its first pass.
    if (glm::distance(moved->position(), target) < 0.01f) {
      moved->SetPosition(target);
      co_return;
    }
    float t = static_cast<float>(fixedTime(*moved) - startTime) * speed / journeyLength;
    // The clamp stops a late step from overshooting; once t reaches 1 the transform is on the
    // target, and the next pass ends the routine.
    moved->SetPosition(glm::mix(start, target, std::clamp(t, 0.0f, 1.0f)));
    co_await engine::NextFixedStep{};
  }
}

// The result is as long as the text, and leading zeros are kept: "007" gives 0, 0, 7. The fallback
// looks the same as the result for "000", so only the warning tells them apart.
std::vector<int> C::GetIntArray(const std::string& value) {
  if (value.empty()) {
    engine::Log::Warning("Value is Null or Empty ");
    return {0, 0, 0};
  }
  std::vector<int> digits;
  digits.reserve(value.size());
  for (char c : value) {
    if (c < '0' || c > '9') {
      engine::Log::Warning("Value Exception '", c, "' is not a decimal digit");
      return {0, 0, 0};
    }
    digits.push_back(c - '0');
  }
  return digits;
}

// Numbers after the third are ignored. When GetFloatValues itself fails, its warning comes before
// this one.
glm::vec3 C::GetVector3(const std::string& value, char separator) {
  auto numbers = GetFloatValues(value, separator);
  if (!numbers || numbers->size() < 3) {
    engine::Log::Warning("Get Vector3 is one");
    return glm::vec3(1.0f);
  }
  return {(*numbers)[0], (*numbers)[1], (*numbers)[2]};
}

// All or nothing: one bad piece discards the numbers already read. Two separators in a row, or one
// at the end, make an empty piece and so fail the whole text.
std::optional<std::vector<float>> C::GetFloatValues(const std::string& value, char separator) {
  if (value.empty()) {
    engine::Log::Warning("Value is Null or Empty ");
    return std::nullopt;
  }
  std::vector<float> numbers;
  std::size_t begin = 0;
  while (true) {
    std::size_t end = value.find(separator, begin);
    std::string piece = value.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    try {
      numbers.push_back(ParseFloat(piece));
    } catch (const std::invalid_argument& error) {
      engine::Log::Warning("Value Exception ", error.what());
      return std::nullopt;
    }
    if (end == std::string::npos) break;
    // After a trailing separator, begin equals the text's size; substr still accepts that and
    // yields the empty piece that ParseFloat refuses.
    begin = end + 1;
  }
  return numbers;
}

// The match is case-sensitive, and an empty name matches every sub-folder. A folder that cannot be
// opened gives nothing rather than throwing; an error partway ends the walk, and the matches found
// so far still count.
std::optional<std::string> C::GetPath(const std::string& path, const std::string& name) {
  std::vector<std::filesystem::path> matches;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError) && it->path().filename().string().find(name) != std::string::npos)
      matches.push_back(it->path());
  }
  if (matches.empty()) return std::nullopt;
  // Directory iteration has no set order, so sorting makes the choice repeatable.
  std::sort(matches.begin(), matches.end());
  return matches.front().string();
}

// Children with heights 2 and 3 land at 0 and 2, and the result is (0, 5, 0). Reset must come
// before the box is measured, as the height is taken from the child as it then stands. A child
// without a renderer is reset but takes no room.
glm::vec3 C::ArrangeChilds(engine::Transform& parent) {
  glm::vec3 offset(0.0f);
  for (engine::Transform* child : parent.Children()) {
    ExtensionMethods::Reset(*child);
    auto* renderer = child->gameObject().GetComponent<engine::MeshRenderer>();
    if (!renderer) continue;
    child->localPosition = offset;
    offset += glm::vec3(0.0f, 1.0f, 0.0f) * engine::WorldBounds(*renderer)->size().y;
  }
  return offset;
}

// False covers three cases: the key is already filled, no file was found, or it could not be
// opened. The preference is left untouched in each.
bool C::LoadAssetDataInPrefs(const std::string& path, const std::string& key, bool checkPrefs) {
  engine::PrefStore& store = engine::PrefStore::Get();
  if (checkPrefs && !store.GetString(key, "").empty()) return false;
  // Text assets are named without their extension, as data assets are.
  std::optional<std::filesystem::path> file = engine::Resources::Find(path);
  // The exact name wins, then ".txt", then ".json"; once a file is found, the later extensions are
  // not looked up.
  for (const char* extension : {".txt", ".json"})
    if (!file) file = engine::Resources::Find(path + extension);
  if (!file) return false;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  store.SetString(key, text.str());
  store.Flush();
  return true;
}

bool C::IsIndex(int limit, int index) { return limit > 0 && index >= 0 && index < limit; }

// With length 3 the index runs 0, 1, 2, 0. An index past the end also gives 0, and so does a
// length of 0, where 0 is no valid index; IsIndex tells the two apart.
int C::GetNextCyclicIndex(int arrayLength, int currentIndex) {
  if (currentIndex >= arrayLength - 1 || currentIndex < 0) return 0;
  return currentIndex + 1;
}

void C::RemoveOnClickListeners(const std::vector<engine::Ref<engine::Button>>& buttons) {
  for (const auto& ref : buttons) {
    engine::Button* button = ref.get();
    if (!button) continue;
    // The ids are gathered first, so the listener list is not changed while it is being walked. An
    // empty handler name marks a listener added at run time.
    std::vector<int> runTime;
    for (const auto& listener : button->Listeners())
      if (listener.handler.empty()) runTime.push_back(listener.id);
    for (int id : runTime) button->RemoveListener(id);
  }
}

void C::ClearAllChilds(engine::Transform& transform) {
  std::vector<engine::Transform*> children = transform.Children();
  for (engine::Transform* child : children) child->gameObject().world().Destroy(child->gameObject());
}

}  // namespace framework
