#pragma once
// An animation controller: named parameters (bool, int, float, trigger),
// layers of states with transitions on those parameters, layer weights, and
// state behaviours told when a state is entered, updated and left.
//
// The parameter and behaviour interface below is what game and framework
// code use; the authoring of layers, states, clips and transitions is for
// the scene data.

#include <memory>
#include <string>
#include <vector>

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
  void SetLayerWeight(int layer, float weight);
  float GetLayerWeight(int layer) const;
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

  ~Animator() override;

 private:
  Parameter* Find(const std::string& name, ParameterType type);
  const Parameter* Find(const std::string& name, ParameterType type) const;
  std::vector<Parameter> params;
  std::vector<float> layerWeights;
};

}  // namespace engine
