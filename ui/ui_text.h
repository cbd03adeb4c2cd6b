#pragma once
// The settings pages' texts: every text is looked up in section "STRING" of "Marvoui.dat" by its
// key, with the built-in default of that key when the file or the key is missing.
#include <span>
#include <string>
#include <string_view>

#include "common/text_table.h"

namespace marvo::ui {

// Every key of section "STRING" with its built-in default, in one table.
std::span<const text::TextDefault> UiTextDefaults();
// The built-in default of a key (keys compare without case, trailing spaces included); empty for
// a key without one or an unknown key.
std::u16string_view UiDefaultText(std::u16string_view key);
// The text the pages show for a key: from "Marvoui.dat", else the built-in default; at most 254
// characters.
std::u16string UiText(std::u16string_view key);

}  // namespace marvo::ui
