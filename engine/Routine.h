#pragma once
// Resumable routines as C++20 coroutines. A routine is a member function
// returning Routine that co_awaits WaitSeconds, NextFrame or NextFixedStep:
//
//   engine::Routine Timer(int from) {
//     for (int i = from; i > 0; --i) co_await engine::WaitSeconds{1};
//   }
//   RoutineHandle h = StartRoutine(Timer(10));
//
// A started routine runs its first step at once, inside StartRoutine. It
// belongs to the component that started it: it stops when that component's
// object is hidden or removed, or through its handle. Waits count scaled game
// time; a wait of any length resumes no earlier than the next frame.

#include <exception>
#include <memory>
#include <string>

#include "engine/Coroutine.h"

namespace engine {

class World;
struct RoutineState;

enum class WaitKind { None, Seconds, Frame, FixedStep };

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    WaitKind wait = WaitKind::None;
    double wakeTime = 0.0;
    long long waitStamp = 0;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(coroutine_handle<promise_type>::from_promise(*this)); }
    suspend_always initial_suspend() noexcept { return {}; }
    suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine(Routine&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
  Routine& operator=(Routine&&) = delete;
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle) handle.destroy();
  }

  // Hands the coroutine over to the scheduler.
  coroutine_handle<promise_type> Release() {
    auto h = handle;
    handle = nullptr;
    return h;
  }

 private:
  explicit Routine(coroutine_handle<promise_type> h) : handle(h) {}
  coroutine_handle<promise_type> handle;
};

// Awaitables. They record the wait in the promise; the scheduler resumes.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};
struct NextFixedStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

// The scheduler's record of one routine.
struct RoutineState {
  World* world = nullptr;
  coroutine_handle<Routine::promise_type> handle;
  std::weak_ptr<const char> ownerToken;
  const void* owner = nullptr;
  std::string label;       // object and routine, for the log
  bool running = false;    // inside a resume right now
  bool stopped = false;
  bool done = false;

  ~RoutineState();
  void Destroy();
};

// What StartRoutine returns. Stopping a finished or stopped routine does nothing.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state(std::move(s)) {}
  void Stop() const;
  bool IsRunning() const { return state && !state->stopped && !state->done; }
  explicit operator bool() const { return state != nullptr; }

 private:
  std::shared_ptr<RoutineState> state;
};

}  // namespace engine
