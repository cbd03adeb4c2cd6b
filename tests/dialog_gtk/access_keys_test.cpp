// Access keys: the dialogs' "&" marks become the toolkit's "_" marks.
#include "platform/dialog_gtk/access_keys.h"

#include <gtest/gtest.h>

namespace marvo::dialog::gtk {
namespace {

// Each case gives a label, what GTK is shown and whether an access key exists: "&C" becomes "_C",
// "&&" becomes one "&", "_" is doubled, and a trailing "&" stays and marks nothing.
TEST(AccessKeys, AmpersandsBecomeUnderscoresAndUnderscoresStayPlain) {
  const struct {
    std::u16string label;
    std::string shown;
    bool key;
  } cases[] = {
      {u"Copys(&C)", "Copys(_C)", true}, {u"Save && close", "Save & close", false},
      {u"snake_case", "snake__case", false}, {u"&Name", "_Name", true}, {u"end&", "end&", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MnemonicLabel(c.label), c.shown) << c.shown;
    EXPECT_EQ(HasAccessKey(c.label), c.key) << c.shown;
  }
}

}  // namespace
}  // namespace marvo::dialog::gtk
