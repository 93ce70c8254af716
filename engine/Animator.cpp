/*
 * Plays layered state machines onto a transform tree. Update takes the layers in index order and
 * for each one picks at most one transition, enters its destination, advances the time and writes
 * the clip's values straight to the transforms and sprites. All layers share one parameter list,
 * so a trigger used by an earlier layer is already clear when a later one looks. Poses aren't
 * buffered: a layer blends over whatever the objects hold at that moment, which makes the order of
 * layers part of the result. Transitions name their destination, which is looked up when they are
 * tested.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <stdexcept>

#include "engine/PortableMath.h"
#include "engine/Log.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"

namespace engine {

// current and defaultState index into states, with -1 for none. States are only appended, so an
// index stays good, and the unique_ptr and deque elements keep their addresses as the lists grow,
// which the references handed out by AddState and the transition methods need.
struct Animator::Layer {
  std::string name;
  std::vector<std::unique_ptr<AnimatorState>> states;
  std::deque<AnimatorTransition> anyState;
  int defaultState = -1;
  int current = -1;
  // Seconds played in the current state, scaled by its speed and not wrapped for loops; ClipTime
  // wraps it when sampling.
  float time = 0.0f;
  // A transition's blend: the pose when it was taken, per binding of the
  // new state's clip.
  bool blending = false;
  float blendElapsed = 0.0f;
  float blendDuration = 0.0f;
  std::vector<float> blendFrom;

  int IndexOf(const std::string& state) const {
    for (std::size_t i = 0; i < states.size(); ++i)
      if (states[i]->name == state) return static_cast<int>(i);
    return -1;
  }
};

namespace {

// Angles blend the short way round: 350 degrees reads as -10.
float Signed(float degrees) {
  // The result lies above -180 and up to 180: 190 becomes -170, and -180 becomes 180.
  float d = engine::portable::Fmod(degrees, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

bool IsEuler(AnimatedProperty p) {
  return p == AnimatedProperty::LocalEulerX || p == AnimatedProperty::LocalEulerY || p == AnimatedProperty::LocalEulerZ;
}

// The object a binding's path names ("Panel/Title"), from the animated one;
// empty parts are passed over. It runs for every binding of every frame, so
// it walks the path in place rather than copying out its parts.
Transform* Resolve(Transform& root, const std::string& path) {
  Transform* at = &root;
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    // For "Body/Flame" the first pass looks up Body and leaves Flame, and the second leaves
    // nothing, which ends the loop. An empty path never enters it and gives the root.
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (name.empty()) continue;
    Transform* found = nullptr;
    for (Transform* child : at->Children())
      if (child->gameObject().name == name) {
        found = child;
        break;
      }
    if (!found) return nullptr;
    at = found;
  }
  return at;
}

float Read(Transform& t, AnimatedProperty p) {
  switch (p) {
    case AnimatedProperty::LocalPositionX: return t.localPosition.x;
    case AnimatedProperty::LocalPositionY: return t.localPosition.y;
    case AnimatedProperty::LocalPositionZ: return t.localPosition.z;
    case AnimatedProperty::LocalEulerX: return Signed(t.localEulerAngles().x);
    case AnimatedProperty::LocalEulerY: return Signed(t.localEulerAngles().y);
    case AnimatedProperty::LocalEulerZ: return Signed(t.localEulerAngles().z);
    case AnimatedProperty::LocalScaleX: return t.localScale.x;
    case AnimatedProperty::LocalScaleY: return t.localScale.y;
    case AnimatedProperty::LocalScaleZ: return t.localScale.z;
    case AnimatedProperty::SpriteAlpha: {
      auto* sprite = t.gameObject().GetComponent<SpriteRenderer>();
      return sprite ? sprite->color.a : 0.0f;
    }
  }
  return 0.0f;
}

void Write(Transform& t, AnimatedProperty p, float v) {
  switch (p) {
    case AnimatedProperty::LocalPositionX: t.localPosition.x = v; break;
    case AnimatedProperty::LocalPositionY: t.localPosition.y = v; break;
    case AnimatedProperty::LocalPositionZ: t.localPosition.z = v; break;
    case AnimatedProperty::LocalEulerX:
    case AnimatedProperty::LocalEulerY:
    case AnimatedProperty::LocalEulerZ: {
      // Rotation is set as a whole, so the other two angles are read and passed back with the new
      // one.
      glm::vec3 e = t.localEulerAngles();
      int axis = p == AnimatedProperty::LocalEulerX ? 0 : p == AnimatedProperty::LocalEulerY ? 1 : 2;
      e[axis] = v;
      t.SetLocalEulerAngles(e);
      break;
    }
    case AnimatedProperty::LocalScaleX: t.localScale.x = v; break;
    case AnimatedProperty::LocalScaleY: t.localScale.y = v; break;
    case AnimatedProperty::LocalScaleZ: t.localScale.z = v; break;
    case AnimatedProperty::SpriteAlpha:
      if (auto* sprite = t.gameObject().GetComponent<SpriteRenderer>()) sprite->color.a = v;
      break;
  }
}

float ClipTime(const AnimationClip& clip, float time) {
  if (clip.length <= 0.0f) return 0.0f;
  // Looping time wraps at the length, so 2.5 seconds into a 1 second clip samples 0.5, and exactly
  // 1 samples 0. A clip that doesn't loop stays on its last pose.
  if (clip.loop) return engine::portable::Fmod(std::max(0.0f, time), clip.length);
  return std::clamp(time, 0.0f, clip.length);
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::AddParameter(const std::string& name, ParameterType type) {
  // A repeated name keeps the first parameter with its type and value, so names stay unique in
  // params.
  if (HasParameter(name)) return;
  params.push_back({name, type});
}

bool Animator::HasParameter(const std::string& name) const {
  return std::any_of(params.begin(), params.end(), [&](const Parameter& p) { return p.name == name; });
}

Animator::Parameter* Animator::Find(const std::string& name, ParameterType type) {
  for (auto& p : params)
    if (p.name == name && p.type == type) return &p;
  Log::Warning("Animator on ", gameObject().name, " has no parameter ", name, " of that type");
  return nullptr;
}

const Animator::Parameter* Animator::Find(const std::string& name, ParameterType type) const {
  for (const auto& p : params)
    if (p.name == name && p.type == type) return &p;
  return nullptr;
}

void Animator::SetBool(const std::string& name, bool value) {
  if (auto* p = Find(name, ParameterType::Bool)) p->boolValue = value;
}
bool Animator::GetBool(const std::string& name) const {
  auto* p = Find(name, ParameterType::Bool);
  return p && p->boolValue;
}
void Animator::SetInteger(const std::string& name, int value) {
  if (auto* p = Find(name, ParameterType::Int)) p->intValue = value;
}
int Animator::GetInteger(const std::string& name) const {
  auto* p = Find(name, ParameterType::Int);
  return p ? p->intValue : 0;
}
void Animator::SetFloat(const std::string& name, float value) {
  if (auto* p = Find(name, ParameterType::Float)) p->floatValue = value;
}
float Animator::GetFloat(const std::string& name) const {
  auto* p = Find(name, ParameterType::Float);
  return p ? p->floatValue : 0.0f;
}
void Animator::SetTrigger(const std::string& name) {
  // Stays set across updates until a transition that tests it is taken, or ResetTrigger or Rebind
  // clears it.
  if (auto* p = Find(name, ParameterType::Trigger)) p->boolValue = true;
}
void Animator::ResetTrigger(const std::string& name) {
  if (auto* p = Find(name, ParameterType::Trigger)) p->boolValue = false;
}

int Animator::GetLayerIndex(const std::string& name) const {
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i]->name == name) return static_cast<int>(i);
  return -1;
}

int Animator::layerCount() const {
  return std::max<int>(1, static_cast<int>(std::max(layers.size(), layerWeights.size())));
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer < 0) return;
  // Slots skipped over get full weight: setting layer 2 to 0.3 on an empty list stores 1, 1, 0.3.
  if (layerWeights.size() <= static_cast<std::size_t>(layer)) layerWeights.resize(static_cast<std::size_t>(layer) + 1, 1.0f);
  layerWeights[static_cast<std::size_t>(layer)] = weight;
}

float Animator::GetLayerWeight(int layer) const {
  if (layer < 0 || static_cast<std::size_t>(layer) >= layerWeights.size()) return layer == 0 ? 1.0f : 0.0f;
  return layerWeights[static_cast<std::size_t>(layer)];
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || static_cast<std::size_t>(layer) >= layers.size()) return {};
  const Layer& l = *layers[static_cast<std::size_t>(layer)];
  if (l.current < 0) return {};
  const AnimatorState& state = *l.states[static_cast<std::size_t>(l.current)];
  // A state without a clip runs like a one-second empty clip, so exit times
  // still mean something.
  float length = state.clip ? state.clip->length : 1.0f;
  // Time isn't wrapped, so 5 seconds into a 2 second clip gives 2.5. A clip of zero length reads 0
  // instead of dividing by it.
  return {state.name, length > 0.0f ? l.time / length : 0.0f, length};
}

int Animator::AddLayer(const std::string& name, float weight) {
  layers.push_back(std::make_unique<Layer>());
  layers.back()->name = name;
  int index = static_cast<int>(layers.size()) - 1;
  SetLayerWeight(index, weight);
  return index;
}

Animator::Layer& Animator::LayerAt(int layer) {
  if (layer < 0) throw std::out_of_range("animator layer out of range");
  if (layers.empty() && layer == 0) AddLayer("Base Layer");
  if (static_cast<std::size_t>(layer) >= layers.size()) throw std::out_of_range("animator layer out of range");
  return *layers[static_cast<std::size_t>(layer)];
}

AnimatorState& Animator::AddState(const std::string& name, std::shared_ptr<const AnimationClip> clip, int layer) {
  Layer& l = LayerAt(layer);
  l.states.push_back(std::make_unique<AnimatorState>());
  AnimatorState& state = *l.states.back();
  state.name = name;
  state.clip = std::move(clip);
  if (l.defaultState < 0) l.defaultState = static_cast<int>(l.states.size()) - 1;
  return state;
}

void Animator::Rebind() {
  for (Parameter& p : params) {
    p.floatValue = 0.0f;
    p.intValue = 0;
    p.boolValue = false;
  }
  // Layers count as not yet entered, so the next Update enters the default state without a blend.
  // OnStateExit isn't called, and layer weights stay as set.
  for (auto& layer : layers) {
    layer->current = -1;
    layer->time = 0.0f;
    layer->blending = false;
  }
}

void Animator::SetDefaultState(const std::string& name, int layer) {
  Layer& l = LayerAt(layer);
  int index = l.IndexOf(name);
  if (index < 0) throw std::invalid_argument("no animator state named " + name);
  l.defaultState = index;
}

AnimatorTransition& Animator::AddTransition(const std::string& from, const std::string& to,
                                            std::vector<AnimatorCondition> conditions, float duration, int layer) {
  Layer& l = LayerAt(layer);
  int source = l.IndexOf(from);
  if (source < 0) throw std::invalid_argument("no animator state named " + from);
  auto& list = l.states[static_cast<std::size_t>(source)]->transitions;
  // The destination isn't checked here, so its state can be added later; until then Holds rejects
  // the transition.
  list.push_back({to, std::move(conditions), duration});
  return list.back();
}

AnimatorTransition& Animator::AddAnyStateTransition(const std::string& to, std::vector<AnimatorCondition> conditions,
                                                    float duration, int layer) {
  Layer& l = LayerAt(layer);
  l.anyState.push_back({to, std::move(conditions), duration});
  return l.anyState.back();
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && static_cast<std::size_t>(layer) < layers.size() && layers[static_cast<std::size_t>(layer)]->blending;
}

// Every condition has to pass, so an empty list holds at once unless an exit time delays it, and a
// condition on an unknown parameter fails the transition.
bool Animator::Holds(const AnimatorTransition& transition, const Layer& layer) const {
  for (const AnimatorCondition& c : transition.conditions) {
    const Parameter* p = nullptr;
    for (const auto& candidate : params)
      if (candidate.name == c.parameter) p = &candidate;
    if (!p) return false;
    float number = p->type == ParameterType::Float ? p->floatValue : static_cast<float>(p->intValue);
    bool ok = false;
    switch (c.mode) {
      case AnimatorCondition::Mode::If: ok = p->boolValue; break;
      case AnimatorCondition::Mode::IfNot: ok = !p->boolValue; break;
      case AnimatorCondition::Mode::Greater: ok = number > c.threshold; break;
      case AnimatorCondition::Mode::Less: ok = number < c.threshold; break;
      case AnimatorCondition::Mode::Equals: ok = number == c.threshold; break;
      case AnimatorCondition::Mode::NotEqual: ok = number != c.threshold; break;
    }
    if (!ok) return false;
  }
  if (transition.hasExitTime && layer.current >= 0) {
    const AnimatorState& state = *layer.states[static_cast<std::size_t>(layer.current)];
    float length = state.clip ? state.clip->length : 1.0f;
    // With a 2 second clip and an exitTime of 0.75 this waits until time reaches 1.5. Update calls
    // Holds before advancing time, so it sees the time left by the previous step.
    if (length > 0.0f && layer.time / length < transition.exitTime) return false;
  }
  // Enter uses this index without a further check, so an unknown destination has to be refused
  // here.
  return layer.IndexOf(transition.destination) >= 0;
}

void Animator::Enter(Layer& layer, int layerIndex, int state, float blendSeconds) {
  layer.current = state;
  layer.time = 0.0f;
  layer.blending = false;
  const AnimatorState& s = *layer.states[static_cast<std::size_t>(state)];
  if (blendSeconds > 0.0f && s.clip) {
    layer.blending = true;
    layer.blendElapsed = 0.0f;
    layer.blendDuration = blendSeconds;
    // The snapshot is taken before the new state writes anything, so a transition taken in the
    // middle of a blend starts from the half-blended pose. Bindings without a target still push a
    // 0 to keep blendFrom lined up with the clip's bindings for Apply.
    layer.blendFrom.clear();
    for (const AnimationBinding& b : s.clip->bindings) {
      Transform* target = Resolve(transform(), b.path);
      layer.blendFrom.push_back(target ? Read(*target, b.property) : 0.0f);
    }
  }
  AnimatorStateInfo info = GetCurrentAnimatorStateInfo(layerIndex);
  for (const auto& behaviour : s.behaviours) behaviour->OnStateEnter(*this, info, layerIndex);
}

void Animator::Apply(Layer& layer, float weight) {
  const AnimatorState& state = *layer.states[static_cast<std::size_t>(layer.current)];
  if (!state.clip) return;
  const AnimationClip& clip = *state.clip;
  float t = ClipTime(clip, layer.time);
  float blend = 1.0f;
  if (layer.blending) {
    // Enter sets blending only for a positive duration, so the divisor isn't zero. At 0.1 of 0.4
    // seconds blend is 0.25, and a value going from 10 to 30 is written as 15.
    blend = layer.blendElapsed / layer.blendDuration;
    if (blend >= 1.0f) {
      blend = 1.0f;
      layer.blending = false;
    }
  }
  for (std::size_t k = 0; k < clip.bindings.size(); ++k) {
    const AnimationBinding& b = clip.bindings[k];
    Transform* target = Resolve(transform(), b.path);
    if (!target) continue;
    float value = b.curve.Evaluate(t);
    if (blend < 1.0f && k < layer.blendFrom.size()) value = layer.blendFrom[k] + (value - layer.blendFrom[k]) * blend;
    if (weight < 1.0f) {
      // Reads back the object's present value, including what earlier layers wrote in this update.
      // A weight of 0.5 over 10 with a value of 30 gives 20; negative weights count as 0.
      float under = Read(*target, b.property);
      value = under + (value - under) * std::max(0.0f, weight);
    }
    if (IsEuler(b.property) && value == 0.0f) value = 0.0f;  // no negative zero on screen or in tests
    Write(*target, b.property, value);
  }
}

void Animator::Update(float deltaTime) {
  for (std::size_t i = 0; i < layers.size(); ++i) {
    Layer& layer = *layers[i];
    int index = static_cast<int>(i);
    if (layer.states.empty()) continue;
    if (layer.current < 0) Enter(layer, index, std::max(0, layer.defaultState), 0.0f);

    const AnimatorTransition* taken = nullptr;
    // Without the self check, an any-state transition whose conditions stay true would restart its
    // own state on every update.
    for (const AnimatorTransition& t : layer.anyState)
      if (Holds(t, layer) && (t.canTransitionToSelf || layer.IndexOf(t.destination) != layer.current)) {
        taken = &t;
        break;
      }
    if (!taken)
      for (const AnimatorTransition& t : layer.states[static_cast<std::size_t>(layer.current)]->transitions)
        if (Holds(t, layer)) {
          taken = &t;
          break;
        }
    if (taken) {
      // Only triggers named by the taken transition are cleared; others stay set. This comes
      // before the handlers, so a trigger set again by OnStateExit or OnStateEnter isn't lost.
      for (const AnimatorCondition& c : taken->conditions)
        for (auto& p : params)
          if (p.name == c.parameter && p.type == ParameterType::Trigger) p.boolValue = false;
      // Read before Enter, which resets the current state and its time.
      AnimatorStateInfo leaving = GetCurrentAnimatorStateInfo(index);
      for (const auto& behaviour : layer.states[static_cast<std::size_t>(layer.current)]->behaviours)
        behaviour->OnStateExit(*this, leaving, index);
      Enter(layer, index, layer.IndexOf(taken->destination), taken->duration);
    }

    // Looked up again because a transition may have changed current. speed scales the clip time
    // but not the blend: with speed 2 and a step of 0.1, time grows by 0.2 and blendElapsed by
    // 0.1.
    const AnimatorState& state = *layer.states[static_cast<std::size_t>(layer.current)];
    layer.time += deltaTime * state.speed;
    if (layer.blending) layer.blendElapsed += deltaTime;
    Apply(layer, i == 0 ? 1.0f : GetLayerWeight(index));
    // Taken after the step, so OnStateUpdate sees the new time with the pose already written.
    AnimatorStateInfo info = GetCurrentAnimatorStateInfo(index);
    for (const auto& behaviour : state.behaviours) behaviour->OnStateUpdate(*this, info, index);
  }
}

void Animator::OnLateFrame() { Update(world().time().deltaTime); }

}  // namespace engine
