#pragma once
// What a flight shows of its moments, on the in-flight displays:
//
// - a kill's points rise and fade where it happened ("+1"; two kills in one
//   spot in one frame, a pair of rockets, read "+2"); a kill outside the
//   view flashes a marker at the edge of the screen, on the side where it
//   happened, with its points beside it;
// - a picked-up coin bursts where it was and a coin flies from there to the
//   coin counter, with its worth beside it ("+3") when it pays more than one;
// - a crash blows up bigger than an ordinary explosion, throws the plane's
//   pieces about and knocks the camera; under reduced motion the view stays
//   still and dims for a moment instead, and no pop swells or blinks.
//
// Nothing here changes the game: the score, the coins and the timelines
// are the session controller's. The pictures live a second or so each.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/World.h"

namespace engine::ui {
class UiRect;
}

namespace session {

class FeedbackEffects final : public engine::Component {
 public:
  engine::Ref<engine::ui::UiRect> coinTarget;  // the coin counter, where coins fly
  engine::Template coinBurst;                  // world-space sparkle where a coin was taken
  engine::Template crashBlast;                 // the crash's big explosion
  engine::Template planePieces;                // the plane's pieces, flung out
  float inset = 46.0f;                         // logical pixels between an edge marker and the edge

  // The one on the displays, or null (a world without the displays).
  static FeedbackEffects* Find(engine::World& world);

  void KillPop(const glm::vec3& worldPosition, int points = 1);
  void CoinPicked(const glm::vec3& worldPosition, int worth = 1);
  void Crash(const glm::vec3& worldPosition);

  void OnLateFrame() override;
  void OnHidden() override;

  // What is showing now, for tests: "points", "edge", "coin" and "fade" pops.
  int Showing(const std::string& kind) const;
  // The text of the newest points pop, or empty.
  std::string LastPoints() const;
  // The worth written beside the newest flying coin ("+2"), or empty when
  // it is worth one or no coin is flying.
  std::string LastCoinWorth() const;

 private:
  enum class Kind { Points, Edge, Coin, Fade };
  struct Pop {
    engine::Ref<engine::GameObject> object;
    Kind kind;
    float age;
    float life;
    glm::vec2 where;  // the screen point of what happened (off screen for an edge flash)
    glm::vec2 from;   // the path the pop takes
    glm::vec2 to;
    int points;
    long long frame;
  };

  engine::GameObject& Make(const char* name, glm::vec2 at, glm::vec2 size);
  void Place(Pop& pop, glm::vec2 at);

  std::vector<Pop> pops;
};

}  // namespace session
