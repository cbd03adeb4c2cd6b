/*
 * Turns ampersand access-key marks into GTK underscore mnemonics and tests labels for a real key.
 */
#include "platform/dialog_gtk/access_keys.h"

#include "base/utf16.h"

namespace marvo::dialog::gtk {

std::string MnemonicLabel(std::u16string_view label) {
  std::u16string out;
  for (size_t i = 0; i < label.size(); ++i) {
    const char16_t c = label[i];
    // "a_&C&&" gives "a___C&": the underscore doubles, "&C" becomes "_C" and "&&" becomes "&"; a
    // final lone "&" is copied as is.
    if (c == u'&' && i + 1 < label.size()) {
      ++i;
      out += label[i] == u'&' ? u"&" : u"_";
      if (label[i] != u'&') out += label[i] == u'_' ? u"_" : std::u16string(1, label[i]);
    } else {
      out += c == u'_' ? u"__" : std::u16string(1, c);
    }
  }
  return Utf16ToUtf8(out);
}

bool HasAccessKey(std::u16string_view label) {
  for (size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] == u'&') {
      if (label[i + 1] != u'&') return true;
      ++i;
    }
  }
  return false;
}

}  // namespace marvo::dialog::gtk
