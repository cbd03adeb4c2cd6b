/*
 * Holds the library's module handle in an atomic pointer, which is null until set.
 */
#include "module.h"

#include <atomic>

namespace marvo::ui {
namespace {
std::atomic<void*> g_hModule{nullptr};
}

void SetModuleHandle(void* module) { g_hModule = module; }
void* ModuleHandle() { return g_hModule; }

}  // namespace marvo::ui
