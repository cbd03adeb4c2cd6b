#pragma once
// The installed TrueType font families, each once, in the order fontconfig lists them.
#include <string>
#include <vector>

namespace marvo::ui {

std::vector<std::u16string> TrueTypeFamilies();

}  // namespace marvo::ui
