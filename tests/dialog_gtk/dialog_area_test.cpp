// The dialog area in a real GTK window (run under Xvfb): every control stands at its layout
// rectangle, mirrored as a whole in a right-to-left direction, and a control's own wishes (a long
// text's one-line width, a long list entry) never widen it or the dialog.
#include "platform/dialog_gtk/dialog_area.h"

#include <gtest/gtest.h>
#include <gtkmm.h>
#include <gtkmm/init.h>

#include <chrono>
#include <functional>

#include "platform/dialog/dialog.h"
#include "platform/dialog_gtk/dialog_view.h"

namespace marvo::dialog::gtk {
namespace {

using enum ControlKind;

constexpr int kButton = 10, kText = 11, kEdit = 12, kCombo = 13;
constexpr ControlSpec kControls[] = {
    {kText, Static, 7, 7, 120, 20, u""},
    {kButton, PushButton, 7, 40, 50, 14, u""},
    {kEdit, Edit, 100, 40, 60, 12, u""},
    {kCombo, ComboBox, 7, 60, 50, 13, u""},
};
constexpr DialogLayout kLayout{900, 200, 80, u"", kControls};

class DialogAreaTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check()) << "no display: run under xvfb-run";
    Gtk::init_gtkmm_internals();
  }
  void SetUp() override {
    Gtk::Widget::set_default_direction(GetParam() ? Gtk::TextDirection::RTL : Gtk::TextDirection::LTR);
    dialog_ = std::make_unique<Dialog>(kLayout, nullptr);
    dialog_->Start();
    // Far longer than its rectangle on one line: it must wrap, not widen the dialog.
    dialog_->SetText(kText, [] {
      std::u16string text;
      for (int i = 0; i < 30; ++i) text += u"words ";
      return text;
    }());
    // A list entry far wider than the box: the box keeps its width.
    dialog_->AddItem(kCombo, u"A bitmap with a very long name indeed.bmp");
    dialog_->Select(kCombo, 0);
    view_ = std::make_unique<DialogView>(*dialog_);
  }
  void TearDown() override {
    window_.unset_child();
    window_.destroy();
    view_.reset();
    Gtk::Widget::set_default_direction(Gtk::TextDirection::LTR);
  }

  // Shows the window and runs the main loop until it has its size (at most 20 s on a busy machine).
  void ShowAndSettle() {
    window_.present();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto context = Glib::MainContext::get_default();
    while (std::chrono::steady_clock::now() < deadline && (!window_.get_mapped() || view_->Widget().get_width() == 0)) {
      context->iteration(false);
    }
    while (context->iteration(false)) {
    }
    ASSERT_TRUE(window_.get_mapped()) << "the window was not shown within 20 s";
  }

  // Where control `id`'s widget stands in the area, in pixels.
  Rect Placed(int id) {
    for (Gtk::Widget* w = view_->Widget().get_first_child(); w; w = w->get_next_sibling()) {
      if (w->get_name().raw() != "control-" + std::to_string(id)) continue;
      const Gtk::Allocation a = w->get_allocation();
      return {a.get_x(), a.get_y(), a.get_width(), a.get_height()};
    }
    ADD_FAILURE() << "no widget for control " << id;
    return {};
  }
  // Where the layout puts control `id` in an area `width` pixels wide.
  Rect Expected(int id, int width) {
    Rect r = PixelRect(dialog_->Get(id).desc);
    if (GetParam()) r.x = width - r.x - r.width;
    return r;
  }

  Gtk::Window window_;
  std::unique_ptr<Dialog> dialog_;
  std::unique_ptr<DialogView> view_;
};

TEST_P(DialogAreaTest, TheWindowIsTheDialogsSizeAndEveryControlStandsAtItsPlace) {
  window_.set_resizable(false);
  window_.set_child(view_->Widget());
  ShowAndSettle();
  const Size size = PixelSize(kLayout);
  EXPECT_EQ(view_->Widget().get_width(), size.width);
  EXPECT_EQ(window_.get_width(), size.width);
  for (int id : {kButton, kText, kEdit, kCombo}) {
    const Rect placed = Placed(id), expected = Expected(id, size.width);
    EXPECT_EQ(placed.x, expected.x) << "control " << id;
    EXPECT_EQ(placed.y, expected.y) << "control " << id;
    EXPECT_EQ(placed.width, expected.width) << "control " << id;
  }
}

// Given a wider place than the dialog (a page in a wider sheet), the controls keep to the reading
// edge: the whole width mirrors, not the dialog's part of it alone.
TEST_P(DialogAreaTest, AWiderPlaceKeepsTheControlsAtTheReadingEdge) {
  const int wide = PixelSize(kLayout).width + 120;
  window_.set_default_size(wide, -1);
  view_->Widget().set_hexpand(true);
  window_.set_child(view_->Widget());
  ShowAndSettle();
  const int width = view_->Widget().get_width();
  ASSERT_GE(width, wide);
  for (int id : {kButton, kEdit}) EXPECT_EQ(Placed(id).x, Expected(id, width).x) << "control " << id;
}

INSTANTIATE_TEST_SUITE_P(Directions, DialogAreaTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "RightToLeft" : "LeftToRight"; });

}  // namespace
}  // namespace marvo::dialog::gtk
