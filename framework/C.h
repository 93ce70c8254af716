#pragma once
// The framework's static helper class: data-asset loading and the general
// helper functions the game's components call: toggling objects, parsing
// and formatting values, interpolation, child clean-up.
//
// The parsing functions never throw: bad text gives the stated fallback and
// a warning in the engine log. The text, colour, range, index and formatting
// functions touch no scene state and may run on any thread; the rest belong
// to the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Routine.h"

namespace engine {
class Button;
}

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

// A colour as four 8-bit channels.
struct Color32 {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;
  // Each channel clamped to [0, 1] and rounded to the nearest step of 1/255.
  static Color32 From(const engine::Color& color);
};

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

  // The folder for the game's own files outside the store: the application
  // data folder on Windows, elsewhere the documents folder joined with
  // "Library".
  static std::string OS_APP_DATA_PATH();

  // Activates the first object and deactivates the second; a missing one is
  // skipped with a warning.
  static void ToggleObjects(engine::GameObject* activeObj, engine::GameObject* deActiveObj);
  // Sets every object's active state; a missing entry, or no list at all, is
  // skipped with a warning that names the requested state.
  static void ToggleObjects(bool objState, const std::vector<engine::Ref<engine::GameObject>>* objects);

  // 1st, 2nd, 3rd, and "th" for everything else (11th, but also 21th).
  static std::string GetOrdinalNumber(int value);

  // UTF-8 decoding and encoding; malformed UTF-8 gives nothing.
  static std::optional<std::string> GetUtf8String(const std::vector<std::uint8_t>& bytes);
  static std::optional<std::vector<std::uint8_t>> GetUtf8Bytes(const std::string& text);

  // The local time as "yyyyMMddHHmmss".
  static std::string GetTimeStamp();

  // "#RRGGBB" in upper-case hexadecimal; alpha is left out.
  static std::string ColorToHex(const Color32& color);
  static std::string ColorToHex(const engine::Color& color) { return ColorToHex(Color32::From(color)); }

  // Maps 0..1 onto the range without clamping, so values outside extrapolate.
  static float GetRangeValue(float normalValue, glm::vec2 range);
  static float GetRangeValue(float normalValue, float min, float max);

  // Whole billions "B", millions "M" or thousands "K", truncated (1,999 is
  // 1K); below a thousand, negative or NaN, the plain number.
  static std::string GetMoneyFormat(double money);

  // A routine that moves the transform to target at speed world units per
  // second along a straight line, one step per fixed physics step, and ends
  // on the target. Start it on a component: owner.StartRoutine(C::LerpObj(...)).
  // It ends early, quietly, if the transform's object is removed.
  static engine::Routine LerpObj(engine::Ref<engine::Transform> transform, glm::vec3 target, float speed);

  // One number per character ("120" gives 1, 2, 0). Empty text or a
  // character that is not a decimal digit gives {0, 0, 0} and a warning.
  static std::vector<int> GetIntArray(const std::string& value);
  // The first three numbers of GetFloatValues; fewer than three give
  // (1, 1, 1) and a warning.
  static glm::vec3 GetVector3(const std::string& value, char separator);
  // Every piece between separators as a number; empty text or a piece that
  // is not a number gives nothing and a warning.
  static std::optional<std::vector<float>> GetFloatValues(const std::string& value, char separator);

  // The full path of the first sub-folder of path (in name order) whose name
  // contains name, or nothing.
  static std::optional<std::string> GetPath(const std::string& path, const std::string& name);

  // Stacks the children upwards: each is Reset, and each that has a quad
  // renderer is placed (locally) at the running offset, which then grows by
  // the height of its world box. Returns the final offset.
  static glm::vec3 ArrangeChilds(engine::Transform& parent);

  // Copies a text file of the store into the preference store under key,
  // unless checkPrefs is set and key already holds a non-empty text. True
  // when it copied.
  static bool LoadAssetDataInPrefs(const std::string& path, const std::string& key, bool checkPrefs);

  // 0 <= index < limit, and false for a limit of 0 or less.
  static bool IsIndex(int limit, int index);
  // The next index, wrapping to 0 at the end and from anything negative.
  static int GetNextCyclicIndex(int arrayLength, int currentIndex);

  // Removes the tap listeners that code added at run time; the ones the
  // scene data bound (by operation name) stay.
  static void RemoveOnClickListeners(const std::vector<engine::Ref<engine::Button>>& buttons);

  // Asks for every direct child's removal; they go at the end of the frame,
  // and until then they are still there and still counted.
  static void ClearAllChilds(engine::Transform& transform);
};

}  // namespace framework
