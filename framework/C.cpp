#include "framework/C.h"

namespace framework {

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
    std::string what = error.what();
    auto detail = what.find("syntax error");
    throw DataAssetError(typeName + ".json:" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                         (detail == std::string::npos ? what : what.substr(detail)));
  }
}

}  // namespace framework
