#pragma once
// The framework's static helper class: data-asset loading and the general
// helper functions the game's components call.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Resources.h"

namespace framework {

// A malformed data asset in the store: the message names the file, the line
// and the column, so the author can find the mistake.
class DataAssetError final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The framework's generic one-argument function: takes an A, returns an R.
template <class R, class A>
using GameAction = std::function<R(A)>;

class C final {
 public:
  // Key = the class's simple name; folder = the asset's own getResrcPath().
  template <class T>
  static std::unique_ptr<T> LoadDataAsset() {
    return LoadDataAsset<T>(T::TypeName, GameAction<std::string, T*>([](T* asset) { return asset->getResrcPath(); }));
  }
  template <class T>
  static std::unique_ptr<T> LoadDataAsset(const std::string& path) {
    return LoadDataAsset<T>(T::TypeName, path);
  }
  template <class T>
  static std::unique_ptr<T> LoadDataAsset(const std::string& typeName, const std::string& path) {
    return LoadDataAsset<T>(typeName, GameAction<std::string, T*>([path](T*) { return path; }));
  }

  // The worker. The folder function is handed over but not called: assets are
  // found by their key at the top level of the store. Absent, or holding an
  // asset of another type ("$type" names it), gives a fresh T. A file that is
  // there but is not valid JSON throws DataAssetError with line and column.
  template <class T>
  static std::unique_ptr<T> LoadDataAsset(const std::string& typeName, GameAction<std::string, T*> getPath) {
    (void)getPath;
    auto asset = std::make_unique<T>();
    auto text = engine::Resources::LoadDataAsset(typeName);
    if (!text) return asset;
    auto json = ParseDataAsset(typeName, *text);
    if (!json.is_object() || json.value("$type", std::string()) != T::TypeName) return asset;
    asset->FromJson(json);
    return asset;
  }

  // Parses a data asset's text; a syntax error becomes a DataAssetError that
  // names "<typeName>.json", the line and the column.
  static nlohmann::json ParseDataAsset(const std::string& typeName, const std::string& text);
};

}  // namespace framework
