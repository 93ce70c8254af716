#pragma once
// The settings a player tunes the game to themselves with, read from the
// preference store at every use (through PrefsKey, so a damaged value reads
// as its default with the same warning and kept copy as any other): reduced
// motion, the gentler speed, the two steering rates and the chosen keys and
// pad buttons. None of them changes a flight's result, except the gentler
// speed, whose flights are marked as assisted.

#include <string>

#include "engine/Input.h"

namespace config {

class PlayerSettings final {
 public:
  static bool ReducedMotion();
  static void SetReducedMotion(bool on);

  // The gentler speed's pace in percent: 100 (off), 80 or 65, and the next
  // one round the three, as the settings' button steps through them.
  static int GentleSpeedPercent();
  static int NextGentleSpeed(int percent);
  static float Pace() { return static_cast<float>(GentleSpeedPercent()) / 100.0f; }

  // The steering sliders, in percent (50 to 150), and a step of one.
  static constexpr int minRate = 50;
  static constexpr int maxRate = 150;
  static constexpr int rateStep = 10;
  static int SteeringSensitivityPercent();
  static int KeyTurnRatePercent();
  static void SetRate(const char* key, int percent);

  // The stored bindings, or the usual ones when none (or a damaged list)
  // is stored; and storing a set (the usual set is stored as the empty
  // default).
  static engine::Bindings Bindings();
  static void SetBindings(const engine::Bindings& bindings);
  static std::string EncodeKeys(const engine::Bindings& bindings);
  static std::string EncodePad(const engine::Bindings& bindings);

  // Copies the stored settings to where the game reads them: GameData's
  // live fields, and the bindings into `input` when there is one.
  static void Apply(engine::Input* input);

  // The chosen turn keys, "A/D", for the hint and the main menu's Controls
  // line (the arrows always turn too).
  static std::string TurnKeysText(const engine::Bindings& bindings);
};

}  // namespace config
