/*
 * Keeps the player's settings in the preference store and hands them to the running game. The
 * setters write only to the store; Apply then copies the motion and steering values into GameData
 * and the bindings into the input. Bindings are stored as one list of names for the keys and one
 * for the pad, joined by bars, and each list is accepted or refused as a whole.
 */
#include "config/PlayerSettings.h"

#include <algorithm>
#include <vector>

#include "config/GameData.h"
#include "config/PrefsKey.h"
#include "engine/prefs/PrefStore.h"

namespace config {
namespace {

// Gives one piece more than there are bars, keeping empty ones: "a||b" yields "a", "" and "b".
// Decode relies on this to notice a gap in a list.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('|', start);
    pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return pieces;
    start = end + 1;
  }
}

// The inverse of Split, in slot order. A name that held a bar would come back as two pieces.
template <class Value, std::size_t N, class Name>
std::string Encode(const std::array<Value, N>& slots, Name name) {
  std::string text;
  for (std::size_t i = 0; i < N; ++i) text += (i ? "|" : "") + std::string(name(slots[i]));
  return text;
}

// One stored list: as many known names as there are slots, each of a key
// that may be bound, none twice. Anything else reads as the usual set, so a
// hand-edited list can never leave an action without its key.
template <class Value, std::size_t N, class Parse>
void Decode(const char* key, std::array<Value, N>& slots, Parse parse) {
  const std::string text = PrefsKey::GetString(key, "");
  if (text.empty()) return;
  const std::vector<std::string> pieces = Split(text);
  // Filled in a copy, so a list that fails halfway leaves the caller's defaults untouched.
  std::array<Value, N> read = slots;
  bool good = pieces.size() == N;
  for (std::size_t i = 0; good && i < N; ++i) {
    auto value = parse(pieces[i]);
    // Only the slots before i are searched for a duplicate. The later ones still hold usual keys,
    // and searching them would refuse a list that merely swaps two actions.
    good = value && engine::Bindings::Bindable(*value) &&
           std::find(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(i), *value) ==
               read.begin() + static_cast<std::ptrdiff_t>(i);
    if (good) read[i] = *value;
  }
  if (good) {
    slots = read;
    return;
  }
  engine::PrefStore::Get().ReportUnreadable(
      key, std::string(key) + " holds \"" + text.substr(0, 80) +
               "\", which is not one bindable key for each action; the usual ones are used");
}

}  // namespace

bool PlayerSettings::ReducedMotion() { return PrefsKey::GetInt(PrefsKey::REDUCED_MOTION_KEY) == 1; }

void PlayerSettings::SetReducedMotion(bool on) { PrefsKey::SetInt(on ? 1 : 0, PrefsKey::REDUCED_MOTION_KEY); }

int PlayerSettings::GentleSpeedPercent() { return PrefsKey::GetInt(PrefsKey::GENTLE_SPEED_KEY); }

// Cycles 100, 80, 65 and back to 100; any other stored value also goes to 100.
int PlayerSettings::NextGentleSpeed(int percent) { return percent == 100 ? 80 : percent == 80 ? 65 : 100; }

int PlayerSettings::SteeringSensitivityPercent() { return PrefsKey::GetInt(PrefsKey::STEERING_SENSITIVITY_KEY); }

int PlayerSettings::KeyTurnRatePercent() { return PrefsKey::GetInt(PrefsKey::KEY_TURN_RATE_KEY); }

void PlayerSettings::SetRate(const char* key, int percent) {
  PrefsKey::SetInt(std::clamp(percent, minRate, maxRate), key);
}

engine::Bindings PlayerSettings::Bindings() {
  engine::Bindings bindings;
  Decode(PrefsKey::KEY_BINDINGS_KEY, bindings.keys, [](const std::string& n) { return engine::KeyFromName(n); });
  Decode(PrefsKey::PAD_BINDINGS_KEY, bindings.pad, [](const std::string& n) { return engine::PadButtonFromName(n); });
  return bindings;
}

void PlayerSettings::SetBindings(const engine::Bindings& bindings) {
  const engine::Bindings usual;
  // Keys and pad are compared with the usual set separately, so changing one leaves the other on
  // its defaults. Decode keeps the defaults when the stored text is empty.
  PrefsKey::SetString(bindings.keys == usual.keys ? "" : EncodeKeys(bindings), PrefsKey::KEY_BINDINGS_KEY);
  PrefsKey::SetString(bindings.pad == usual.pad ? "" : EncodePad(bindings), PrefsKey::PAD_BINDINGS_KEY);
}

std::string PlayerSettings::EncodeKeys(const engine::Bindings& bindings) {
  return Encode(bindings.keys, [](engine::Key k) { return engine::KeyName(k); });
}

std::string PlayerSettings::EncodePad(const engine::Bindings& bindings) {
  return Encode(bindings.pad, [](engine::PadButton b) { return engine::PadButtonName(b); });
}

// Percentages become factors here, so 150 is stored in GameData as 1.5. Without an input only
// GameData is updated. The gentle speed is not copied.
void PlayerSettings::Apply(engine::Input* input) {
  GameData& data = GameData::Instance();
  data.reducedMotion = ReducedMotion();
  data.steeringSensitivity = static_cast<float>(SteeringSensitivityPercent()) / 100.0f;
  data.keyTurnRate = static_cast<float>(KeyTurnRatePercent()) / 100.0f;
  if (input) input->SetBindings(Bindings());
}

std::string PlayerSettings::TurnKeysText(const engine::Bindings& bindings) {
  using engine::Bindings;
  return std::string(engine::KeyLabel(bindings.keys[Bindings::TurnLeftKey])) + "/" +
         std::string(engine::KeyLabel(bindings.keys[Bindings::TurnRightKey]));
}

}  // namespace config
