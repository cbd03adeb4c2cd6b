/*
 * Maps the exception being handled to a last-error code: running out of memory becomes
 * ERROR_NOT_ENOUGH_MEMORY, and anything else becomes ERROR_GEN_FAILURE.
 */
#include "base/entry_guard.h"

#include <new>

#include "base/last_error.h"

namespace marvo {

void SetLastErrorFromCurrentException() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    SetLastError(ERROR_GEN_FAILURE);
  }
}

}  // namespace marvo
