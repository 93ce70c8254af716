#include "session/SteeringHint.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/PortableMath.h"
#include "config/GameData.h"
#include "config/PlayerSettings.h"
#include "config/PrefsKey.h"
#include "engine/Camera.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/MathUtil.h"
#include "engine/World.h"
#include "engine/ui/UiRect.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"

namespace session {

using config::GameData;
using config::PrefsKey;

namespace {

// The plane's nose is its right axis.
float HeadingDegrees(const engine::Transform& plane) {
  glm::vec3 right = plane.right();
  return engine::portable::Atan2(right.y, right.x) * engine::Rad2Deg;
}

// A change of heading, the short way round.
float Wrapped(float degrees) {
  degrees = engine::portable::Fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0.0f) degrees += 360.0f;
  return degrees - 180.0f;
}

}  // namespace

void SteeringHint::VisitFields(framework::ZoneFieldVisitor& visitor) {
  visitor.Object("hintObj", hintObj.get());
  visitor.Text("hintText", hintText.get());
  visitor.Object("keysObj", keysObj.get());
  visitor.Text("keysText", keysText.get());
}

void SteeringHint::OnLateFrame() {
  const GameData& data = GameData::Instance();
  const bool live = data.isRotate;
  if (live && !wasLive) {
    // A flight begins: the turn is counted afresh, and the store says
    // whether this player still needs the lesson.
    turnedDegrees = 0.0f;
    lastHeading.reset();
    wanted = PrefsKey::GetInt(PrefsKey::STEERING_LEARNT_KEY) != 1;
  }
  wasLive = live;

  GamePlayManager* manager = GamePlayManager::Instance();
  PlayerController* player = manager ? manager->mZone()->player.get() : nullptr;
  const bool flying = live && player && player->gameObject().activeInHierarchy();
  if (flying && wanted) {
    float heading = HeadingDegrees(player->transform());
    if (lastHeading) turnedDegrees += Wrapped(heading - *lastHeading);
    lastHeading = heading;
    if (std::abs(turnedDegrees) >= 360.0f) {
      wanted = false;
      PrefsKey::SetInt(1, PrefsKey::STEERING_LEARNT_KEY);
      engine::Log::Info("Steering learnt");
    }
  } else {
    lastHeading.reset();
  }

  const float dt = world().time().deltaTime;
  // A replay being watched is not the player's flight: no lesson over it.
  const bool watching = manager && manager->isWatching;
  const float target = flying && wanted && !watching ? 1.0f : 0.0f;
  const float step = fadeSeconds > 0.0f ? dt / fadeSeconds : 1.0f;
  visibility = target > visibility ? std::min(target, visibility + step) : std::max(target, visibility - step);
  if (visibility <= 0.0f) {
    if (auto* hint = hintObj.get(); hint && hint->activeSelf()) hint->SetActive(false);
    return;
  }
  if (looks.empty())
    for (engine::Graphic* graphic : hintObj->GetComponentsInChildren<engine::Graphic>(true))
      looks.emplace_back(graphic, graphic->color.a);
  if (!hintObj->activeSelf()) {
    if (auto* keys = keysObj.get()) keys->SetActive(!engine::Device::Get().TouchDevice());
    // The keys the player chose, as the main menu names them.
    if (auto* keys = keysText.get())
      keys->text = "or hold Left/Right, " + config::PlayerSettings::TurnKeysText(world().input().CurrentBindings()) +
                   ", or a pad's stick";
  }
  hintObj->SetActive(true);
  lap = engine::portable::Fmod(lap + dt * 2.0f * glm::pi<float>() / lapSeconds, 2.0f * glm::pi<float>());
  engine::Camera* camera = engine::Camera::main();
  if (player && camera) Draw(glm::vec2(camera->WorldToScreenPoint(player->transform().position())),
                             world().input().PointerHeld());
}

void SteeringHint::Draw(glm::vec2 plane, bool dragging) {
  hintObj->GetComponent<engine::ui::UiRect>()->anchoredPosition = plane;
  // Counter-clockwise, as the plane turns when the finger goes that way.
  finger->gameObject().GetComponent<engine::ui::UiRect>()->anchoredPosition =
      radius * glm::vec2(engine::portable::Cos(lap), engine::portable::Sin(lap));
  // The ring turns with the finger, an arrowhead always just ahead of it.
  ring->transform().SetLocalEulerAngles({0.0f, 0.0f, lap * engine::Rad2Deg + 30.0f - 90.0f});
  const float guide = dragging ? draggingAlpha : 1.0f;
  for (auto& [graphic, opacity] : looks) {
    engine::Graphic* g = graphic.get();
    if (!g) continue;
    bool isGuide = g == finger.get() || g == ring.get();
    g->color.a = opacity * visibility * (isGuide ? guide : 1.0f);
  }
}

}  // namespace session
