#pragma once
// A burst of joy on a screen: Play() pops a target in (it swells past its
// size and settles, then beats gently) and throws confetti from it that
// tumbles down and fades; when the confetti has gone, the target rests at
// its own size. The result screen plays it around "NEW BEST"
// and around "COMPLETED". It stops, and its confetti goes, when the screen
// hides. The confetti's paths are a fixed pattern of its own, so a
// celebration never draws on the game's random source. Under reduced motion
// it plays nothing: the target simply stands at its own size.

#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace session {

class Celebration final : public engine::Component {
 public:
  int confetti = 36;
  float confettiLife = 1.8f;  // seconds
  float beat = 0.08f;         // how far the target swells on each beat, after the pop
  float peak = 1.2f;          // how far it swells as it pops in

  void Play(engine::Transform& target);
  // Whether a celebration is running, and how many pieces are in the air.
  bool playing() const { return static_cast<bool>(target); }
  int piecesFlying() const;

  void OnLateFrame() override;
  void OnHidden() override;

 private:
  struct Piece {
    engine::Ref<engine::GameObject> object;
    glm::vec2 at;
    glm::vec2 velocity;
    float spin;
  };
  void Clear();

  engine::Ref<engine::GameObject> target;
  float age = 0.0f;
  bool launched = false;
  std::vector<Piece> pieces;
  unsigned pattern = 7u;
};

}  // namespace session
