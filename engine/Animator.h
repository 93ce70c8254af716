#pragma once
// An animation controller: named parameters (bool, int, float, trigger),
// layers of states with transitions on those parameters, layer weights, and
// state behaviours told when a state is entered, updated and left.
//
// The parameter and behaviour interface below is what game and framework
// code use; the authoring of layers, states, clips and transitions is for
// the scene data.
//
// How it plays. Every frame (in the late handler, after the per-frame
// handlers) each layer in turn: enters its default state the first time;
// takes the first transition whose conditions all hold (transitions from
// "any state" first, then the current state's own, in the order they were
// added; triggers a transition used are reset), leaving the old state and
// entering the new one at once; advances the state's time; and writes the
// state's clip to the objects it animates. A transition with a duration
// blends from the pose at the moment it was taken to the new state's clip
// over that many seconds, and ends exactly on the clip. A layer's weight
// blends its result over what the layers before it wrote (the base layer
// always counts fully).

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Object.h"

namespace engine {

class Animator;

struct AnimatorStateInfo {
  std::string name;
  float normalizedTime = 0.0f;  // 0 at entry, 1 after one length of the state's clip; keeps growing when looping
  float length = 0.0f;          // seconds
  bool IsName(const std::string& n) const { return name == n; }
};

// Attached to a state; its handlers run while that state plays.
class AnimatorStateBehaviour {
 public:
  virtual ~AnimatorStateBehaviour() = default;
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) {
    (void)animator, (void)state, (void)layer;
  }
  virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) {
    (void)animator, (void)state, (void)layer;
  }
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer) {
    (void)animator, (void)state, (void)layer;
  }
};

// What a clip can animate on the animator's object or one of its
// descendants.
enum class AnimatedProperty {
  LocalPositionX, LocalPositionY, LocalPositionZ,
  LocalEulerX, LocalEulerY, LocalEulerZ,  // degrees
  LocalScaleX, LocalScaleY, LocalScaleZ,
  SpriteAlpha,                            // the SpriteRenderer's colour alpha
};

// One animated value: which object ("" for the animator's own, or a path of
// child names such as "PlaneBody" or "Body/Flame"), which property, and its
// curve over the clip's time in seconds.
struct AnimationBinding {
  std::string path;
  AnimatedProperty property = AnimatedProperty::LocalPositionX;
  AnimationCurve curve;
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;  // seconds
  bool loop = false;    // repeat; otherwise hold the last pose
  std::vector<AnimationBinding> bindings;
};

struct AnimatorCondition {
  enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
  Mode mode = Mode::If;
  std::string parameter;
  float threshold = 0.0f;  // for the comparisons (ints compare as numbers)
};

struct AnimatorTransition {
  std::string destination;
  std::vector<AnimatorCondition> conditions;
  float duration = 0.0f;            // seconds of blending into the destination
  bool hasExitTime = false;         // also wait until the state's normalised time reaches exitTime
  float exitTime = 1.0f;
  bool canTransitionToSelf = false; // for "any state" transitions
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // none: the state animates nothing
  float speed = 1.0f;
  std::deque<AnimatorTransition> transitions;
  std::vector<std::shared_ptr<AnimatorStateBehaviour>> behaviours;
};

class Animator final : public Component {
 public:
  enum class ParameterType { Float, Int, Bool, Trigger };
  struct Parameter {
    std::string name;
    ParameterType type = ParameterType::Bool;
    float floatValue = 0.0f;
    int intValue = 0;
    bool boolValue = false;  // also a trigger's "set" state
  };

  void AddParameter(const std::string& name, ParameterType type);
  const std::vector<Parameter>& parameters() const { return params; }
  bool HasParameter(const std::string& name) const;

  // Setting or reading an unknown parameter logs a warning and does nothing.
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);

  int layerCount() const;
  // The index of the layer of that name, or -1.
  int GetLayerIndex(const std::string& name) const;
  void SetLayerWeight(int layer, float weight);
  float GetLayerWeight(int layer) const;
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

  // Authoring. A layer is made by its first state when none exists; the
  // first state of a layer is its default. References returned stay valid
  // while the animator lives.
  int AddLayer(const std::string& name, float weight = 1.0f);
  AnimatorState& AddState(const std::string& name, std::shared_ptr<const AnimationClip> clip = nullptr, int layer = 0);
  void SetDefaultState(const std::string& name, int layer = 0);
  AnimatorTransition& AddTransition(const std::string& from, const std::string& to,
                                    std::vector<AnimatorCondition> conditions, float duration = 0.0f, int layer = 0);
  AnimatorTransition& AddAnyStateTransition(const std::string& to, std::vector<AnimatorCondition> conditions,
                                            float duration = 0.0f, int layer = 0);
  bool IsInTransition(int layer) const;
  // Back to how it started: every parameter cleared, every layer entering
  // its default state at the next update.
  void Rebind();

  // One step of playing, `deltaTime` seconds long (the late handler calls it
  // with the frame's time).
  void Update(float deltaTime);
  void OnLateFrame() override;

  Animator();
  ~Animator() override;

 private:
  struct Layer;
  Parameter* Find(const std::string& name, ParameterType type);
  const Parameter* Find(const std::string& name, ParameterType type) const;
  Layer& LayerAt(int layer);
  bool Holds(const AnimatorTransition& transition, const Layer& layer) const;
  void Enter(Layer& layer, int layerIndex, int state, float blendSeconds);
  void Apply(Layer& layer, float weight);
  std::vector<Parameter> params;
  std::vector<float> layerWeights;
  std::vector<std::unique_ptr<Layer>> layers;
};

}  // namespace engine
