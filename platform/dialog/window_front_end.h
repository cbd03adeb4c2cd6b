#pragma once
// The entry point of the windowed front end's library, which LoadWindowFrontEnd looks up.
#include <cstddef>

namespace marvo::dialog {
class FrontEnd;
}

extern "C" {
// A new front end (the caller owns it), or null with the reason in `error` (size bytes, always
// zero-terminated) when there is no display to open windows on.
using CreateWindowFrontEnd = marvo::dialog::FrontEnd* (*)(char* error, size_t size);
}

namespace marvo::dialog {
inline constexpr const char* kWindowFrontEndLibrary = "libmarvo_dialog_gtk.so";
inline constexpr const char* kCreateWindowFrontEndName = "MarvoCreateWindowFrontEnd";
}  // namespace marvo::dialog
