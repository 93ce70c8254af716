#include "engine/World.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/Renderer.h"

namespace engine {
namespace {

World* currentWorld = nullptr;
// Rounding in the sum of frame times must not push a 1 s wait a frame late.
constexpr double timeEpsilon = 1e-6;

}  // namespace

// ---- routines ----

RoutineState::~RoutineState() { Destroy(); }

void RoutineState::Destroy() {
  if (handle) {
    handle.destroy();
    handle = nullptr;
  }
}

void RoutineHandle::Stop() const {
  if (!state || state->done || state->stopped) return;
  state->stopped = true;
  // A routine that stops itself (through a call it made) finishes its
  // current step; it is not resumed again.
  if (!state->running) state->Destroy();
}

void WaitSeconds::await_suspend(coroutine_handle<Routine::promise_type> h) const {
  auto& p = h.promise();
  p.wait = WaitKind::Seconds;
  p.wakeTime = p.state->world->time().time + seconds;
  p.waitStamp = p.state->world->time().frameCount;
}

void NextFrame::await_suspend(coroutine_handle<Routine::promise_type> h) const {
  auto& p = h.promise();
  p.wait = WaitKind::Frame;
  p.waitStamp = p.state->world->time().frameCount;
}

void NextFixedStep::await_suspend(coroutine_handle<Routine::promise_type> h) const {
  auto& p = h.promise();
  p.wait = WaitKind::FixedStep;
  p.waitStamp = p.state->world->time().fixedStepCount;
}

// ---- world ----

World::World() : physicsWorld(std::make_unique<Physics2D>()) {
  if (!currentWorld) currentWorld = this;
}

World::~World() {
  routines.clear();
  timedCalls.clear();
  // Children before parents, so no transform points at a freed parent.
  while (!objects.empty()) {
    auto& last = objects.back();
    for (Transform* child : last->transform().children) child->parentTransform = nullptr;
    if (Transform* parent = last->transform().parent()) {
      auto& siblings = parent->children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), &last->transform()), siblings.end());
    }
    objects.pop_back();
  }
  if (currentWorld == this) currentWorld = nullptr;
}

World& World::Current() {
  if (!currentWorld) throw std::logic_error("no world is running");
  return *currentWorld;
}

bool World::HasCurrent() { return currentWorld != nullptr; }
void World::MakeCurrent() { currentWorld = this; }

GameObject& World::CreateObject(const std::string& name, Transform* parent) {
  objects.push_back(std::unique_ptr<GameObject>(new GameObject(*this, name)));
  GameObject& object = *objects.back();
  if (parent) {
    object.transform().parentTransform = parent;
    parent->children.push_back(&object.transform());
  }
  return object;
}

GameObject& World::Instantiate(const Template& recipe, const glm::vec3& position, std::optional<glm::quat> rotation,
                               Transform* parent) {
  BeginBatch();
  GameObject* root = nullptr;
  try {
    root = &recipe(*this);
    if (parent) root->transform().SetParent(parent, false);
    root->transform().SetPosition(position);
    if (rotation) root->transform().SetRotation(*rotation);
  } catch (...) {
    EndBatch();
    throw;
  }
  EndBatch();
  return *root;
}

GameObject& World::Instantiate(const Template& recipe, Transform* parent) {
  BeginBatch();
  GameObject* root = nullptr;
  try {
    root = &recipe(*this);
    if (parent) root->transform().SetParent(parent, false);
  } catch (...) {
    EndBatch();
    throw;
  }
  EndBatch();
  return *root;
}

void World::Destroy(GameObject& object) {
  if (object.removing) return;
  object.removing = true;
  pendingRemoval.push_back(&object);
}

void World::DestroyNow(GameObject& object) {
  if (!object.removing) {
    object.removing = true;
    pendingRemoval.push_back(&object);
  }
  RemoveTree(object);
}

void World::KeepAcrossLoads(GameObject& object) {
  GameObject* root = &object;
  while (root->transform().parent()) root = &root->transform().parent()->gameObject();
  root->keepAcrossLoads = true;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects)
    if (o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

GameObject* World::Find(const std::string& name) const {
  for (const auto& o : objects)
    if (o->name == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

void World::BeginBatch() { ++batchDepth; }

void World::EndBatch() {
  if (--batchDepth > 0) return;
  // Every creation handler of the batch runs before any shown handler, so a
  // freshly loaded scene's singletons are all registered before anything
  // that is shown looks them up.
  std::vector<Ref<Component>> created;
  created.swap(batchCreated);
  for (auto& ref : created)
    if (Component* c = ref.get(); c && !c->created) {
      c->created = true;
      RunHandler(*c, "creation", [c] { c->OnCreate(); });
    }
  for (auto& ref : created)
    if (Component* c = ref.get()) NotifyActivation(*c);
}

void World::OnAttached(Component& component) {
  if (batchDepth > 0) {
    batchCreated.emplace_back(&component);
    return;
  }
  CreateAndShow(component);
}

void World::CreateAndShow(Component& component) {
  component.created = true;
  Ref<Component> alive(&component);
  RunHandler(component, "creation", [&] { component.OnCreate(); });
  if (alive) NotifyActivation(component);
}

void World::NotifyActivation(Component& component) {
  if (!component.created) return;
  bool shown = component.isActiveAndEnabled() && !component.owner->removing;
  if (shown == component.shownState) return;
  component.shownState = shown;
  if (shown) {
    RunHandler(component, "shown", [&] { component.OnShown(); });
  } else {
    // A hidden component's routines and timed calls end with it.
    StopRoutinesOf(component);
    RunHandler(component, "hidden", [&] { component.OnHidden(); });
  }
}

void World::RefreshActivation(GameObject& root, bool wasActive) {
  (void)wasActive;
  // Walk the subtree in hierarchy order, collecting Refs first: a handler may
  // remove components or objects while we go.
  std::vector<Ref<Component>> affected;
  std::vector<GameObject*> stack{&root};
  std::vector<GameObject*> order;
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    order.push_back(o);
    const auto& kids = o->transform().Children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  for (GameObject* o : order)
    for (const auto& c : o->components) affected.emplace_back(c.get());
  for (auto& ref : affected)
    if (Component* c = ref.get()) NotifyActivation(*c);
}

void World::RegisterScene(const std::string& name, std::function<void(World&)> build) {
  scenes[name] = std::move(build);
}

void World::LoadScene(const std::string& name) {
  if (!scenes.count(name)) throw std::invalid_argument("no scene named " + name);
  if (inFrame) {
    sceneToLoad = name;
    return;
  }
  DoLoadScene(name);
}

void World::DoLoadScene(const std::string& name) {
  for (const auto& o : objects)
    if (!o->transform().parent() && !o->keepAcrossLoads) Destroy(*o);
  FlushRemovals();
  activeScene = name;
  BeginBatch();
  try {
    scenes.at(name)(*this);
  } catch (const std::exception& error) {
    Log::Error("scene " + name + " failed to build: " + error.what());
  }
  EndBatch();
}

void World::RunHandler(Component& component, const char* handler, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& error) {
    Log::Error(component.gameObject().name + "." + component.TypeName() + "." + handler + ": " + error.what());
  } catch (...) {
    Log::Error(component.gameObject().name + "." + component.TypeName() + "." + handler + ": unknown error");
  }
}

// ---- scheduler ----

RoutineHandle World::StartRoutine(Component& owner, Routine routine, const char* label) {
  auto state = std::make_shared<RoutineState>();
  state->world = this;
  state->handle = routine.Release();
  state->handle.promise().state = state.get();
  state->owner = &owner;
  state->ownerToken = owner.Token();
  state->label = owner.gameObject().name + "." + owner.TypeName() + "." + label;
  // A routine of a hidden component never runs.
  if (!owner.isActiveAndEnabled()) {
    state->stopped = true;
    state->Destroy();
    return RoutineHandle(state);
  }
  routines.push_back(state);
  ResumeRoutine(*state);
  return RoutineHandle(state);
}

void World::ResumeRoutine(RoutineState& state) {
  if (state.stopped || state.done || !state.handle) return;
  state.running = true;
  state.handle.promise().wait = WaitKind::None;
  state.handle.resume();
  state.running = false;
  auto& promise = state.handle.promise();
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& error) {
      Log::Error(state.label + ": " + error.what());
    } catch (...) {
      Log::Error(state.label + ": unknown error");
    }
    state.done = true;
  } else if (state.handle.done()) {
    state.done = true;
  }
  if (state.done || state.stopped) state.Destroy();
}

void World::StopRoutinesOf(const Component& owner) {
  for (auto& r : routines)
    if (r->owner == &owner) RoutineHandle(r).Stop();
  for (auto& call : timedCalls)
    if (call.owner == &owner) call.ownerToken.reset();
}

void World::Invoke(Component& owner, const std::string& name, float seconds, std::function<void()> call) {
  if (!owner.isActiveAndEnabled()) return;
  timedCalls.push_back({owner.Token(), &owner, name, clock.time + seconds, std::move(call)});
}

void World::SetPointerHook(Component& owner, std::function<void()> hook) {
  pointerHooks.push_back({owner.Token(), &owner, std::move(hook)});
}

void World::CancelInvoke(const Component& owner, const std::string& name) {
  for (auto& call : timedCalls)
    if (call.owner == &owner && call.name == name) call.ownerToken.reset();
}

bool World::IsInvoking(const Component& owner, const std::string& name) const {
  return std::any_of(timedCalls.begin(), timedCalls.end(), [&](const TimedCall& call) {
    return call.owner == &owner && call.name == name && !call.ownerToken.expired();
  });
}

void World::RunDueRoutines(WaitKind kind) {
  // Routines started while we go wait for a later pass.
  std::vector<std::shared_ptr<RoutineState>> snapshot = routines;
  for (auto& r : snapshot) {
    if (r->stopped || r->done || !r->handle) continue;
    if (r->ownerToken.expired()) {
      r->stopped = true;
      r->Destroy();
      continue;
    }
    auto& p = r->handle.promise();
    bool due = false;
    if (kind == WaitKind::FixedStep) {
      due = p.wait == WaitKind::FixedStep && clock.fixedStepCount > p.waitStamp;
    } else if (p.wait == WaitKind::Frame) {
      due = clock.frameCount > p.waitStamp;
    } else if (p.wait == WaitKind::Seconds) {
      due = clock.frameCount > p.waitStamp && clock.time + timeEpsilon >= p.wakeTime;
    }
    if (due) ResumeRoutine(*r);
  }
  std::erase_if(routines, [](const auto& r) { return r->stopped || r->done || !r->handle; });
}

void World::RunDueTimedCalls() {
  std::vector<TimedCall> due;
  for (auto it = timedCalls.begin(); it != timedCalls.end();) {
    if (it->ownerToken.expired()) {
      it = timedCalls.erase(it);
    } else if (clock.time + timeEpsilon >= it->due) {
      due.push_back(std::move(*it));
      it = timedCalls.erase(it);
    } else {
      ++it;
    }
  }
  std::stable_sort(due.begin(), due.end(), [](const TimedCall& a, const TimedCall& b) { return a.due < b.due; });
  for (auto& call : due) {
    if (call.ownerToken.expired()) continue;
    auto* owner = const_cast<Component*>(call.owner);
    RunHandler(*owner, call.name.c_str(), call.call);
  }
}

// ---- the frame ----

void World::ForEachActiveComponent(const std::function<void(Component&)>& body) {
  // Objects made during this pass join the next one.
  std::size_t count = objects.size();
  std::vector<Ref<Component>> list;
  list.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i)
    if (objects[i]->activeInHierarchy())
      for (const auto& c : objects[i]->components)
        if (c->isEnabled && c->started) list.emplace_back(c.get());
  for (auto& ref : list)
    if (Component* c = ref.get(); c && c->isActiveAndEnabled()) body(*c);
}

void World::RunStarts() {
  std::vector<Ref<Component>> list;
  for (const auto& o : objects)
    if (o->activeInHierarchy())
      for (const auto& c : o->components)
        if (!c->started && c->created && c->isEnabled) list.emplace_back(c.get());
  for (auto& ref : list)
    if (Component* c = ref.get(); c && !c->started && c->isActiveAndEnabled()) {
      c->started = true;
      RunHandler(*c, "start", [c] { c->OnStart(); });
    }
}

void World::RunFixedStep() {
  ++clock.fixedStepCount;
  float frameDelta = clock.deltaTime;
  clock.deltaTime = Time::fixedDeltaTime;
  ForEachActiveComponent([](Component& c) { RunHandler(c, "fixed step", [&c] { c.OnFixedStep(); }); });
  physicsWorld->Step(Time::fixedDeltaTime);
  for (auto& contact : physicsWorld->TakeBeganContacts()) {
    GameObject* a = contact.a.get();
    GameObject* b = contact.b.get();
    if (!a || !b) continue;
    Ref<GameObject> refB(b);
    Ref<GameObject> refA(a);
    for (auto* c : a->GetComponents<Component>())
      if (c->isActiveAndEnabled() && refB) RunHandler(*c, "trigger contact", [&] { c->OnTriggerContact(*refB); });
    for (auto* c : b->GetComponents<Component>())
      if (c->isActiveAndEnabled() && refA) RunHandler(*c, "trigger contact", [&] { c->OnTriggerContact(*refA); });
  }
  RunDueRoutines(WaitKind::FixedStep);
  clock.deltaTime = frameDelta;
}

void World::Frame(float unscaledDeltaTime) {
  inFrame = true;
  ++clock.frameCount;
  clock.unscaledDeltaTime = unscaledDeltaTime;
  clock.deltaTime = unscaledDeltaTime * clock.timeScale;
  clock.time += clock.deltaTime;

  pointer.BeginFrame();
  std::erase_if(pointerHooks, [](const PointerHook& h) { return h.ownerToken.expired(); });
  for (auto hooks = pointerHooks; auto& hook : hooks)
    if (!hook.ownerToken.expired() && hook.owner->isActiveAndEnabled()) RunHandler(*hook.owner, "pointer", hook.call);

  fixedAccumulator += clock.deltaTime;
  int steps = 0;
  while (fixedAccumulator + timeEpsilon >= Time::fixedDeltaTime && steps < maxFixedStepsPerFrame) {
    fixedAccumulator -= Time::fixedDeltaTime;
    ++steps;
    RunFixedStep();
  }
  // A long stall drops the steps it could not catch up rather than spiralling.
  if (steps == maxFixedStepsPerFrame && fixedAccumulator > Time::fixedDeltaTime) fixedAccumulator = 0.0;

  RunStarts();
  ForEachActiveComponent([](Component& c) { RunHandler(c, "frame", [&c] { c.OnFrame(); }); });
  RunDueRoutines(WaitKind::Seconds);
  RunDueTimedCalls();
  ForEachActiveComponent([](Component& c) { RunHandler(c, "late frame", [&c] { c.OnLateFrame(); }); });
  if (activeRenderer) activeRenderer->Render(*this);

  FlushRemovals();
  inFrame = false;
  if (sceneToLoad) {
    std::string name = *sceneToLoad;
    sceneToLoad.reset();
    DoLoadScene(name);
  }
}

void World::FlushRemovals() {
  std::vector<GameObject*> doomed;
  doomed.swap(pendingRemoval);
  // Each root is looked up afresh: removing one tree may already have freed
  // another object in the list (a child removed with its parent).
  std::vector<Ref<GameObject>> refs(doomed.begin(), doomed.end());
  for (auto& ref : refs)
    if (GameObject* o = ref.get()) RemoveTree(*o);
}

void World::RemoveTree(GameObject& object) {
  // Hidden handlers first (the object leaves the scene), then the objects go,
  // children before their parent.
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->removing = true;
    order.push_back(o);
    for (Transform* child : o->transform().Children()) stack.push_back(&child->gameObject());
  }
  for (GameObject* o : order)
    for (const auto& c : o->components) {
      StopRoutinesOf(*c);
      if (c->shownState) {
        c->shownState = false;
        RunHandler(*c, "hidden", [&c] { c->OnHidden(); });
      }
    }
  if (Transform* parent = object.transform().parent()) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &object.transform()), siblings.end());
    object.transform().parentTransform = nullptr;
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject* o = *it;
    std::erase(pendingRemoval, o);
    auto pos = std::find_if(objects.begin(), objects.end(), [o](const auto& p) { return p.get() == o; });
    if (pos != objects.end()) objects.erase(pos);
  }
}

}  // namespace engine
