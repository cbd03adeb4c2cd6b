/*
 * Checks that GuardEntry turns a throw from its body into the given failure value plus a
 * last-error code, and that GuardedEntry<&f> gives a noexcept function of f's signature that fails
 * with zero. Doubled and Counted supply three kinds of throw: std::bad_alloc, another standard
 * exception and a plain int.
 */
#include "base/entry_guard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "base/last_error.h"

namespace marvo {
namespace {

int Doubled(int value) {
  if (value < 0) throw std::bad_alloc();
  if (value == 0) throw std::runtime_error("zero");
  return 2 * value;
}

int g_calls = 0;
void Counted(int throwWhen) {
  if (throwWhen) throw 42;  // not even an exception class
  ++g_calls;
}

TEST(EntryGuard, AThrowBecomesTheLastErrorAndTheFailureValue) {
  struct Case {
    const char* name;
    int argument;
    int result;
    uint32_t error;
  };
  const Case cases[] = {
      {"no throw: the body's result, the last error untouched", 4, 8, ERROR_SUCCESS},
      {"out of memory", -1, -7, ERROR_NOT_ENOUGH_MEMORY},
      {"any other exception", 0, -7, ERROR_GEN_FAILURE},
  };
  for (const Case& c : cases) {
    // Resetting the last error first lets the no-throw case show that the guard leaves it as it
    // was.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GuardEntry(-7, [&] { return Doubled(c.argument); }), c.result) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
}

TEST(EntryGuard, AGuardedEntryKeepsTheSignatureAndFailsWithZero) {
  static_assert(std::is_same_v<decltype(GuardedEntry<&Doubled>), int (*const)(int) noexcept>);
  EXPECT_EQ(GuardedEntry<&Doubled>(21), 42);
  EXPECT_EQ(GuardedEntry<&Doubled>(-1), 0);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);

  g_calls = 0;
  // Counted(1) throws before incrementing, so g_calls ends at 1. A thrown int still maps to
  // ERROR_GEN_FAILURE.
  GuardedEntry<&Counted>(0);
  GuardedEntry<&Counted>(1);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
}

}  // namespace
}  // namespace marvo
