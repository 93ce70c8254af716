#pragma once
// The C++20 coroutine names the routines use, from whichever header the
// standard library has: <coroutine> on the desktop's, <experimental/coroutine>
// on the older one the browser build compiles against. Code names them
// through engine:: (engine::coroutine_handle, engine::suspend_always), never
// through std:: directly, so it builds with both.

#if __has_include(<coroutine>)
#include <coroutine>
#define SKYDART_COROUTINE_NAMESPACE std
#else
#include <experimental/coroutine>
#define SKYDART_COROUTINE_NAMESPACE std::experimental
#endif

namespace engine {

namespace coro = SKYDART_COROUTINE_NAMESPACE;
#undef SKYDART_COROUTINE_NAMESPACE

template <typename Promise = void>
using coroutine_handle = coro::coroutine_handle<Promise>;
using coro::suspend_always;
using coro::suspend_never;

}  // namespace engine
