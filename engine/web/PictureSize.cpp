/*
 * Reads a picture's width and height from the opening tag of its SVG file, without drawing it.
 * DeclaredPictureSize looks in a map first; on a miss, ReadDeclared finds the file, cuts out the
 * tag and has Attribute parse both numbers. A failure along the way gives no size, and that answer
 * is remembered too.
 */
#include "engine/web/PictureSize.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <utility>

#include "engine/Resources.h"

namespace engine {
namespace {

// The number an attribute of the root element holds, when it is a plain
// positive number of pixels.
std::optional<float> Attribute(const std::string& element, const std::string& name) {
  for (std::size_t at = element.find(name); at != std::string::npos; at = element.find(name, at + 1)) {
    // A whole attribute name: after a space, before an equals sign.
    const std::size_t end = at + name.size();
    // Passes over longer names with the same ending, such as stroke-width when looking for width.
    if (at == 0 || !std::isspace(static_cast<unsigned char>(element[at - 1]))) continue;
    std::size_t i = end;
    while (i < element.size() && std::isspace(static_cast<unsigned char>(element[i]))) ++i;
    if (i >= element.size() || element[i] != '=') continue;
    ++i;
    while (i < element.size() && std::isspace(static_cast<unsigned char>(element[i]))) ++i;
    if (i >= element.size() || (element[i] != '"' && element[i] != '\'')) return std::nullopt;
    const char quote = element[i];
    const std::size_t close = element.find(quote, i + 1);
    if (close == std::string::npos) return std::nullopt;
    std::string value = element.substr(i + 1, close - i - 1);
    if (value.size() > 2 && value.compare(value.size() - 2, 2, "px") == 0) value.resize(value.size() - 2);
    char* rest = nullptr;
    const float number = std::strtof(value.c_str(), &rest);
    // The parse must use up the whole value, so 100% or 10em gives nothing, while 24px has become
    // 24 by now. The negated test refuses NaN as well.
    if (value.empty() || rest != value.c_str() + value.size() || !(number > 0.0f) || number > 16384.0f)
      return std::nullopt;
    return number;
  }
  return std::nullopt;
}

std::optional<std::pair<int, int>> ReadDeclared(const std::string& path) {
  auto file = Resources::Find(path);
  if (!file || file->extension() != ".svg") return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cut to the bytes read: a short file leaves no trailing zeros, and one that fails to open
  // leaves nothing.
  head.resize(static_cast<std::size_t>(in.gcount()));
  const std::size_t open = head.find("<svg");
  const std::size_t close = open == std::string::npos ? open : head.find('>', open);
  // Also catches a head with no opening tag, since close then takes npos from open.
  if (close == std::string::npos) return std::nullopt;
  const std::string element = head.substr(open, close - open);
  const auto w = Attribute(element, "width");
  const auto h = Attribute(element, "height");
  if (!w || !h) return std::nullopt;
  // Rounded up: 23.2 by 40 gives 24 by 40.
  return std::make_pair(static_cast<int>(std::ceil(*w)), static_cast<int>(std::ceil(*h)));
}

}  // namespace

bool DeclaredPictureSize(const std::string& path, int& w, int& h) {
  static std::map<std::string, std::optional<std::pair<int, int>>, std::less<>> known;
  auto it = known.find(path);
  if (it == known.end()) it = known.emplace(path, ReadDeclared(path)).first;
  if (!it->second) return false;
  w = it->second->first;
  h = it->second->second;
  return true;
}

}  // namespace engine
