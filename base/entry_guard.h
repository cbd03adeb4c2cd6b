#pragma once
// The one guard at every place where code from outside calls into ours: the exported entry points
// of the libraries (called by the spooler, the graphics engine or a loader) and the callbacks a
// toolkit calls in the desktop programs. No exception crosses it. An exception that leaves the body
// becomes the thread's last error (ERROR_NOT_ENOUGH_MEMORY when memory ran out, ERROR_GEN_FAILURE
// for anything else) and the entry point returns its failure value, as the callers of these
// Windows-shaped entry points expect.
//
//   BOOL DrvDoSomething(...) { return GuardEntry<BOOL>(0, [&] { return DoSomething(...); }); }
//   table entry: GuardedEntry<&hooks::BitBlt>   (fails with the zero of its return type)
#include <type_traits>
#include <utility>

namespace marvo {

// Sets the last error for the exception being handled; only valid inside a catch block.
void SetLastErrorFromCurrentException() noexcept;

// Runs `body` and returns its result, or `failure` when it throws.
template <typename R, typename Body>
R GuardEntry(R failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    SetLastErrorFromCurrentException();
    return failure;
  }
}

// Runs a body that returns nothing; a throw only sets the last error.
template <typename Body>
void GuardEntry(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    SetLastErrorFromCurrentException();
  }
}

namespace internal {
template <auto Fn>
struct Guarded;
template <typename R, typename... Args, R (*Fn)(Args...)>
struct Guarded<Fn> {
  static R Call(Args... args) noexcept {
    if constexpr (std::is_void_v<R>) {
      GuardEntry([&] { Fn(args...); });
    } else {
      return GuardEntry(R{}, [&] { return Fn(args...); });
    }
  }
};
}  // namespace internal

// The function `Fn` behind the guard, with the same signature, for tables of entry points: it fails
// with the zero of its return type (FALSE, 0, null), the failure value of such entry points.
template <auto Fn>
inline constexpr auto GuardedEntry = &internal::Guarded<Fn>::Call;

}  // namespace marvo
