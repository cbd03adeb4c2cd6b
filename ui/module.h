#pragma once
// The settings library's own module handle, kept when the library is loaded: its dialogs and
// pictures are found through it.

namespace marvo::ui {

void SetModuleHandle(void* module);
void* ModuleHandle();

}  // namespace marvo::ui
