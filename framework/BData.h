#pragma once
// A singleton data asset: loaded from the packaged resource store on first
// access, under the simple name of its class, and kept for the process. When
// the store has no such asset (or holds something else under that name) a
// fresh instance with the class's field defaults takes its place.
//
// A concrete data class T derives from BData<T> and supplies:
//   static constexpr const char* TypeName;          // "GameData"
//   std::string getResrcPath() const override;      // the editor folder
//   void FromJson(const nlohmann::json&);           // reads the packaged values

#include <memory>
#include <string>

#include "framework/C.h"
#include "framework/Markers.h"

namespace framework {

template <class T>
class BData : public IData {
 public:
  // The cached asset, loaded on first access. Never null.
  static T& Instance() {
    if (!loaded) {
      loaded = C::LoadDataAsset<T>();
      loaded->onInstanceCreated();
    }
    return *loaded;
  }

  // The engine drops an asset (a test, or a reload after the store changed);
  // the next Instance() loads it afresh and runs onInstanceCreated again.
  static void Unload() { loaded.reset(); }
  static bool IsLoaded() { return loaded != nullptr; }

  virtual void onInstanceCreated() {}
  virtual std::string getResrcPath() const = 0;

 private:
  static inline std::unique_ptr<T> loaded;
};

}  // namespace framework
