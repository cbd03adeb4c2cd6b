/*
 * Lists font families through fontconfig. An empty pattern matches every font, and the object set
 * fetches only the family and format. Only fonts whose format is TrueType are kept. Each
 * fontconfig object is held by a unique_ptr with its destroy function, so every return path frees
 * it.
 */
#include "ui/stamp/font_families.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

#include "base/utf16.h"

namespace marvo::ui {

std::vector<std::u16string> TrueTypeFamilies() {
  std::vector<std::u16string> families;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr),
                                                                      &FcObjectSetDestroy);
  // A failed allocation gives an empty list, not an error.
  if (!pattern || !objects) return families;
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set(FcFontList(nullptr, pattern.get(), objects.get()), &FcFontSetDestroy);
  if (!set) return families;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* format = nullptr;
    FcChar8* family = nullptr;
    // Fonts with no format entry, or any format but TrueType, are skipped.
    if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        std::string_view(reinterpret_cast<char*>(format)) != "TrueType") {
      continue;
    }
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
    // Only a font's first family name is used. The linear search keeps the first-seen order and
    // drops repeats; for example, a family with regular and bold files appears once.
    std::u16string name = Utf8ToUtf16(reinterpret_cast<char*>(family));
    if (std::find(families.begin(), families.end(), name) == families.end()) families.push_back(std::move(name));
  }
  return families;
}

}  // namespace marvo::ui
