/*
 * Resolves page texts by looking them up in the Marvoui text table, with the key's built-in
 * default as the fallback.
 */
#include "ui_text.h"

namespace marvo::ui {

std::u16string_view UiDefaultText(std::u16string_view key) { return text::DefaultText(UiTextDefaults(), key); }

std::u16string UiText(std::u16string_view key) {
  return text::Lookup(text::MarvouiTexts(), text::kMarvouiSection, key, UiDefaultText(key));
}

}  // namespace marvo::ui
