#pragma once
// Labels as the toolkit shows them: the dialogs mark a label's access key with "&" ("Copys(&C)",
// "&&" for a plain ampersand), GTK with "_" (and "__" for a plain underscore).
#include <string>
#include <string_view>

namespace marvo::dialog::gtk {

std::string MnemonicLabel(std::u16string_view label);
// Whether the label has an access key.
bool HasAccessKey(std::u16string_view label);

}  // namespace marvo::dialog::gtk
