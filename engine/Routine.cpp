// The routine machinery the scheduler leans on: the record's clean-up, the
// handle's stop, and the three waits, which note in the promise what the
// routine waits for. The scheduler itself (starting, resuming, the due
// checks) is part of the world's frame, in World.cpp.

#include "engine/Routine.h"

#include "engine/World.h"

namespace engine {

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

}  // namespace engine
