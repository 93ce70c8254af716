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

// One handler, isolated: an error is logged with the object and handler
// name, and the game goes on. The frame's passes call it directly, without a
// std::function around every handler of every component.
template <class Body>
void Guarded(Component& component, const char* handler, const Body& body) {
  try {
    body();
  } catch (const std::exception& error) {
    Log::Error(component.gameObject().name, ".", component.TypeName(), ".", handler, ": ", error.what());
  } catch (...) {
    Log::Error(component.gameObject().name, ".", component.TypeName(), ".", handler, ": unknown error");
  }
}

}  // namespace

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
    taggedStale = true;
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
  taggedStale = true;
  ++sceneChanges;
  GameObject& object = *objects.back();
  if (parent) {
    object.transform().parentTransform = parent;
    parent->children.push_back(&object.transform());
  }
  return object;
}

GameObject& World::Instantiate(const Template& recipe, const glm::vec3& position, std::optional<glm::quat> rotation,
                               Transform* parent) {
  return Build(recipe, parent, &position, rotation);
}

GameObject& World::Instantiate(const Template& recipe, Transform* parent) {
  return Build(recipe, parent, nullptr, std::nullopt);
}

// The recipe's tree is one batch: its creation handlers run once it is whole
// and placed, and a recipe that throws still closes the batch.
GameObject& World::Build(const Template& recipe, Transform* parent, const glm::vec3* position,
                         std::optional<glm::quat> rotation) {
  struct BatchScope {
    World& batched;
    explicit BatchScope(World& target) : batched(target) { batched.BeginBatch(); }
    ~BatchScope() { batched.EndBatch(); }
  } batch(*this);
  GameObject& root = recipe(*this);
  if (parent) root.transform().SetParent(parent, /*worldPositionStays=*/false);
  if (position) root.transform().SetPosition(*position);
  if (rotation) root.transform().SetRotation(*rotation);
  return root;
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

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  FindGameObjectsWithTag(tag, out);
  return out;
}

void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& found) const {
  found.clear();
  // Most of the scene (the screens, their texts and pictures) carries no
  // tag, and the actors ask several times a frame: only the tagged objects
  // are looked at, listed again once an object or a tag has changed.
  if (taggedStale || taggedAt != Tag::Changes()) {
    taggedStale = false;
    taggedAt = Tag::Changes();
    tagged.clear();
    for (const auto& o : objects)
      if (!o->tag.empty()) tagged.push_back(o.get());
  }
  for (GameObject* o : tagged)
    if (o->tag == tag && o->activeInHierarchy()) found.push_back(o);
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
  if (!created.empty()) ++sceneChanges;
  for (auto& ref : created)
    if (Component* c = ref.get(); c && !c->created) {
      c->created = true;
      RunHandler(*c, "creation", [c] { c->OnCreate(); });
    }
  for (auto& ref : created)
    if (Component* c = ref.get()) NotifyActivation(*c);
}

void World::OnAttached(Component& component) {
  passListStale = true;
  ++sceneChanges;
  if (batchDepth > 0) {
    batchCreated.emplace_back(&component);
    return;
  }
  CreateAndShow(component);
}

void World::CreateAndShow(Component& component) {
  ++sceneChanges;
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

void World::RefreshActivation(GameObject& root) {
  // Walk the subtree in hierarchy order, collecting Refs first: a handler may
  // remove components or objects while we go. The storage is kept between
  // calls and shared by the calls a handler makes in turn, each using the
  // part past where the one before it stopped, so a game that shows and
  // hides things frame after frame allocates nothing for it.
  ++sceneChanges;
  const std::size_t base = activationList.size();
  activationWalk.push_back(&root);
  while (!activationWalk.empty()) {
    GameObject* o = activationWalk.back();
    activationWalk.pop_back();
    for (const auto& c : o->components) activationList.emplace_back(c.get());
    const auto& kids = o->transform().Children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) activationWalk.push_back(&(*it)->gameObject());
  }
  const std::size_t end = activationList.size();
  for (std::size_t i = base; i < end; ++i)
    if (Component* c = activationList[i].get()) NotifyActivation(*c);
  activationList.resize(base);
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
    Log::Error("scene ", name, " failed to build: ", error.what());
  }
  EndBatch();
}

void World::RunHandler(Component& component, const char* handler, const std::function<void()>& body) {
  Guarded(component, handler, body);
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
      Log::Error(state.label, ": ", error.what());
    } catch (...) {
      Log::Error(state.label, ": unknown error");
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
  pointerHooks.push_back(std::make_unique<PointerHook>(PointerHook{owner.Token(), &owner, std::move(hook)}));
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
  // Routines started while we go wait for a later pass. Each is held while it
  // runs: a routine it starts may move the list.
  const std::size_t count = routines.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::shared_ptr<RoutineState> r = routines[i];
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

// The passes walk one list of every component, in object order and then in
// the order they were attached. It is rebuilt only when components have come
// or gone since the last pass, into the same storage, so a frame in which
// nothing is made or removed allocates nothing.
void World::RefreshPassList() {
  if (!passListStale) return;
  passListStale = false;
  passList.clear();
  for (const auto& o : objects)
    for (const auto& c : o->components) passList.emplace_back(c.get());
  for (HandlerList& handlers : handlerLists) handlers.stale = true;
  waitingStale = true;
}

// Each handler pass walks its own part of that list: the components not yet
// found to leave its handler empty, in the same order. It is cut down again
// after a pass in which a component was first found idle, and rebuilt with
// the list of every component.
template <class Body>
void World::ForEachActiveComponent(std::uint8_t idleMark, Body&& body) {
  RefreshPassList();
  HandlerList& handlers = handlerLists[idleMark == Component::idleFrame       ? 0
                                       : idleMark == Component::idleLateFrame ? 1
                                                                              : 2];
  std::vector<Ref<Component>>& list = handlers.list;
  if (handlers.stale) {
    handlers.stale = false;
    list.clear();
    for (const auto& ref : passList) {
      Component* c = ref.get();
      if (!c || (c->idleHandlers & idleMark)) continue;
      // An empty handler is its class's: one found on any component holds
      // for all of its class, shown or hidden.
      c->idleHandlers |= IdleHandlersOf(typeid(*c));
      if (!(c->idleHandlers & idleMark)) list.push_back(ref);
    }
  }
  // Who takes part is settled before the first handler runs: a component
  // made, started, enabled or shown by a handler of this pass joins the next
  // one. One removed in the meantime reads empty and is skipped.
  const std::size_t count = list.size();
  passTakesPart.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Component* c = list[i].get();
    passTakesPart[i] = c && !(c->idleHandlers & idleMark) && c->isEnabled && c->started && c->owner->activeInHierarchy();
  }
  for (std::size_t i = 0; i < count; ++i)
    if (passTakesPart[i])
      if (Component* c = list[i].get(); c && c->isActiveAndEnabled()) {
        body(*c);
        if (const Component* after = list[i].get(); after && (after->idleHandlers & idleMark)) {
          NoteIdleHandlers(typeid(*after), after->idleHandlers);
          handlers.stale = true;
        }
      }
}

// Classes are told apart by their type's address: a class seen under two
// addresses is only learnt twice.
std::uint8_t World::IdleHandlersOf(const std::type_info& type) const {
  for (const auto& [known, idle] : idleClasses)
    if (known == &type) return idle;
  return 0;
}

void World::NoteIdleHandlers(const std::type_info& type, std::uint8_t idle) {
  for (auto& [known, marks] : idleClasses)
    if (known == &type) {
      marks |= idle;
      return;
    }
  idleClasses.emplace_back(&type, idle);
}

void World::RunStarts() {
  RefreshPassList();
  // Only components not started yet are looked at: the part of the list of
  // every component that is still waiting, in the same order. Most of them
  // wait on hidden screens for frame after frame: while nothing has been
  // shown, enabled or made since they were last looked at, none of them can
  // start, and they are not looked at again.
  if (waitingStale) {
    waitingStale = false;
    waitingToStart.clear();
    for (const auto& ref : passList)
      if (const Component* c = ref.get(); c && !c->started) waitingToStart.push_back(ref);
  } else if (startsLookedAt == sceneChanges) {
    return;
  }
  startsLookedAt = sceneChanges;
  startList.clear();
  for (const auto& ref : waitingToStart)
    if (const Component* c = ref.get(); c && !c->started && c->created && c->isEnabled && c->owner->activeInHierarchy())
      startList.push_back(ref);
  for (const auto& ref : startList)
    if (Component* c = ref.get(); c && !c->started && c->isActiveAndEnabled()) {
      c->started = true;
      Guarded(*c, "start", [c] { c->OnStart(); });
    }
  if (!startList.empty())
    std::erase_if(waitingToStart, [](const Ref<Component>& ref) {
      const Component* c = ref.get();
      return !c || c->started;
    });
}

float World::StepFraction() const {
  return std::clamp(static_cast<float>(fixedAccumulator / Time::fixedDeltaTime), 0.0f, 1.0f);
}

void World::RunFixedStep() {
  ++clock.fixedStepCount;
  float frameDelta = clock.deltaTime;
  clock.deltaTime = Time::fixedDeltaTime;
  ForEachActiveComponent(Component::idleFixedStep, [](Component& c) { Guarded(c, "fixed step", [&c] { c.OnFixedStep(); }); });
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
  std::erase_if(pointerHooks, [](const auto& h) { return h->ownerToken.expired(); });
  // A hook set by a hook runs from the next frame on; each hook stays where it
  // is while it runs, however the list grows.
  for (std::size_t i = 0, count = pointerHooks.size(); i < count; ++i)
    if (PointerHook& hook = *pointerHooks[i]; !hook.ownerToken.expired() && hook.owner->isActiveAndEnabled())
      RunHandler(*hook.owner, "pointer", hook.call);
  if (inputTap) inputTap(pointer);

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
  ForEachActiveComponent(Component::idleFrame, [](Component& c) { Guarded(c, "frame", [&c] { c.OnFrame(); }); });
  RunDueRoutines(WaitKind::Seconds);
  RunDueTimedCalls();
  ForEachActiveComponent(Component::idleLateFrame, [](Component& c) { Guarded(c, "late frame", [&c] { c.OnLateFrame(); }); });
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
  passListStale = true;
  ++sceneChanges;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject* o = *it;
    std::erase(pendingRemoval, o);
    auto pos = std::find_if(objects.begin(), objects.end(), [o](const auto& p) { return p.get() == o; });
    if (pos != objects.end()) objects.erase(pos);
    taggedStale = true;
  }
}

}  // namespace engine
