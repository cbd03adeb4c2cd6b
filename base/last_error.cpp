/*
 * Holds one last-error slot per thread; each thread starts at ERROR_SUCCESS and sees only the
 * codes it set itself.
 */
#include "base/last_error.h"

namespace {
thread_local uint32_t t_lastError = ERROR_SUCCESS;
}

void SetLastError(uint32_t code) { t_lastError = code; }
uint32_t GetLastError() { return t_lastError; }
