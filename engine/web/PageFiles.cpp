#include "engine/web/PageFiles.h"

#include <emscripten/emscripten.h>

#include <exception>
#include <string>
#include <utility>

#include "engine/Log.h"

extern "C" {
// The page's side (web/library.js).
int skydart_offer_download(const char* path, const char* name);
void skydart_pick_file(const char* path, const char* accept, double limit);
void skydart_store_written(int now);
}

namespace engine {

namespace {
std::function<void(const std::string&)>& Picked() {
  static std::function<void(const std::string&)> picked;
  return picked;
}
}  // namespace

bool PageOfferDownload(const std::string& path, const std::string& name) {
  return skydart_offer_download(path.c_str(), name.c_str()) != 0;
}

void PagePickFile(const std::string& path, const std::string& accept, std::uintmax_t limit,
                  std::function<void(const std::string& name)> picked) {
  Picked() = std::move(picked);
  skydart_pick_file(path.c_str(), accept.c_str(), static_cast<double>(limit));
}

void PageFilesWritten() { skydart_store_written(0); }

}  // namespace engine

extern "C" {
// The page put the picked file in place. This runs from the browser's
// event, outside the frame: an error ends here, logged, as a handler's would.
EMSCRIPTEN_KEEPALIVE void skydart_file_picked(const char* name) {
  auto& picked = engine::Picked();
  if (!picked) return;
  try {
    picked(name ? name : "");
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("the picked file could not be taken: ") + e.what());
  }
}
}
