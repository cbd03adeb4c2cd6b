#pragma once
// The library's load-time view of the user's locale.

namespace marvo::pi {

// Whether the library uses metric papers: the user's locale as it was the first time the library
// asked, kept for the life of the process.
bool MetricLocale();

}  // namespace marvo::pi
