#include "engine/Animator.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

Animator::~Animator() = default;

void Animator::AddParameter(const std::string& name, ParameterType type) {
  if (HasParameter(name)) return;
  params.push_back({name, type});
}

bool Animator::HasParameter(const std::string& name) const {
  return std::any_of(params.begin(), params.end(), [&](const Parameter& p) { return p.name == name; });
}

Animator::Parameter* Animator::Find(const std::string& name, ParameterType type) {
  for (auto& p : params)
    if (p.name == name && p.type == type) return &p;
  Log::Warning("Animator on " + gameObject().name + " has no parameter " + name + " of that type");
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
  if (auto* p = Find(name, ParameterType::Trigger)) p->boolValue = true;
}
void Animator::ResetTrigger(const std::string& name) {
  if (auto* p = Find(name, ParameterType::Trigger)) p->boolValue = false;
}

int Animator::layerCount() const { return std::max<int>(1, static_cast<int>(layerWeights.size())); }

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer < 0) return;
  if (layerWeights.size() <= static_cast<std::size_t>(layer)) layerWeights.resize(static_cast<std::size_t>(layer) + 1, 1.0f);
  layerWeights[static_cast<std::size_t>(layer)] = weight;
}

float Animator::GetLayerWeight(int layer) const {
  if (layer < 0 || static_cast<std::size_t>(layer) >= layerWeights.size()) return layer == 0 ? 1.0f : 0.0f;
  return layerWeights[static_cast<std::size_t>(layer)];
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  (void)layer;
  return {};
}

}  // namespace engine
