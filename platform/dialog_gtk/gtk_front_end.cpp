// The windowed front end: dialogs, message boxes and property sheets in GTK 4 windows. Each modal
// window runs a nested GLib main loop until it closes, so the dialog logic calls (a message box, a
// modal dialog) return their answers as they do on the platform. The process's own windows, posted
// messages and timers are dispatched in the same GLib loop; when WM_QUIT comes (PostQuitMessage),
// the open dialogs and sheets are cancelled and no further one opens.
#include <gtkmm.h>
#include <gtkmm/init.h>

#include <errno.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <memory>
#include <vector>

#include "base/utf16.h"
#include "platform/dialog/front_end.h"
#include "platform/dialog/property_sheet.h"
#include "platform/dialog/window_front_end.h"
#include "platform/dialog_gtk/dialog_view.h"
#include "platform/ipc/glib_message_loop.h"

namespace marvo::dialog::gtk {
namespace {

// Dialogs use the compact metrics their layouts were drawn for.
constexpr char kStyle[] = R"(
.marvo-dialog { font-size: 9pt; }
.marvo-dialog entry { min-height: 0; padding-top: 0; padding-bottom: 0; }
.marvo-dialog button { min-height: 0; padding: 0 6px; }
.marvo-dialog .marvo-updown button { padding: 0; min-width: 0; min-height: 0; border-radius: 0; -gtk-icon-size: 8px; }
.marvo-dialog .marvo-picture-button { padding: 0; }
.marvo-dialog combobox button, .marvo-dialog combobox entry { min-height: 0; padding-top: 0; padding-bottom: 0; }
.marvo-dialog checkbutton { min-height: 0; padding: 0; }
.marvo-dialog frame > label { font-weight: bold; }
)";


// The window of a dialog run modally: its view, closed by the logic or the window's close button.
class DialogWindow : public Gtk::Window {
 public:
  DialogWindow(Dialog& dialog, Gtk::Window* owner) : view_(dialog) {
    set_title(Utf16ToUtf8(dialog.Title()));
    set_modal(true);
    set_resizable(false);
    if (owner) set_transient_for(*owner);
    set_child(view_.Widget());
    if (Gtk::Widget* button = view_.DefaultButton()) set_default_widget(*button);
    view_.Widget().set_margin(4);
    view_.SignalEnded().connect([this] { set_visible(false); });
    signal_close_request().connect(
        [this] {
          view_.Model().UserClose();
          return true;  // the window goes when the dialog has ended
        },
        false);
    AddHelpKey();
  }
  // The view's widgets go before the window's own teardown, which must not find them.
  ~DialogWindow() override {
    unset_default_widget();
    unset_child();
  }
  Dialog& Model() { return view_.Model(); }

 private:
  void AddHelpKey() {
    auto keys = Gtk::EventControllerKey::create();
    keys->signal_key_pressed().connect(
        [this](guint key, guint, Gdk::ModifierType) {
          if (key == GDK_KEY_F1) view_.Model().UserHelp(view_.FocusedControl());
          if (key == GDK_KEY_Escape) view_.Model().UserClose();
          return key == GDK_KEY_F1 || key == GDK_KEY_Escape;
        },
        false);
    add_controller(keys);
  }
  DialogView view_;
};

// A property sheet: its pages behind tabs, and OK, Cancel, Apply and Help below them.
class SheetWindow : public Gtk::Window, public PropertySheet::Observer {
 public:
  explicit SheetWindow(PropertySheet& sheet) : sheet_(sheet), box_(Gtk::Orientation::VERTICAL, 8) {
    set_title(Utf16ToUtf8(sheet.Title().empty() ? u"Properties" : sheet.Title()));
    set_resizable(false);
    box_.set_margin(8);
    for (size_t i = 0; i < sheet.PageCount(); ++i) {
      auto* holder = Gtk::make_managed<Gtk::Box>();
      auto* tab = Gtk::make_managed<Gtk::Label>(Utf16ToUtf8(sheet.PageTitle(i)));
      const Size size = PixelSize(sheet.PageLayout(i));
      holder->set_size_request(size.width, size.height);
      notebook_.append_page(*holder, *tab);
      holders_.push_back(holder);
    }
    views_.resize(sheet.PageCount());
    // A tab is chosen by the sheet, which asks the page that is left first.
    switching_ = notebook_.signal_switch_page().connect(
        [this](Gtk::Widget*, guint index) {
          if (syncing_ || index == sheet_.ActiveIndex()) return;
          g_signal_stop_emission_by_name(notebook_.gobj(), "switch-page");
          choosing_.disconnect();
          choosing_ = Glib::signal_idle().connect([this, index] {
            sheet_.Choose(index);
            return false;
          });
        },
        false);
    box_.append(notebook_);

    buttons_.set_halign(Gtk::Align::END);
    buttons_.set_spacing(6);
    AddButton(ok_, "OK", [this] { sheet_.Ok(); });
    AddButton(cancel_, "Cancel", [this] { sheet_.Cancel(); });
    if (sheet.HasApplyButton()) AddButton(apply_, "_Apply", [this] { sheet_.Apply(); });
    AddButton(help_, "_Help", [this] { sheet_.Help(); });
    box_.append(buttons_);
    set_child(box_);
    set_default_widget(ok_);

    signal_close_request().connect(
        [this] {
          sheet_.Cancel();
          return true;
        },
        false);
    auto keys = Gtk::EventControllerKey::create();
    keys->signal_key_pressed().connect(
        [this](guint key, guint, Gdk::ModifierType) {
          if (key == GDK_KEY_F1) {
            DialogView* view = views_[sheet_.ActiveIndex()].get();
            if (view) view->Model().UserHelp(view->FocusedControl());
          } else if (key == GDK_KEY_Escape) {
            sheet_.Cancel();
          } else {
            return false;
          }
          return true;
        },
        false);
    add_controller(keys);
    sheet.SetObserver(this);
    SheetStateChanged();
  }
  ~SheetWindow() override {
    switching_.disconnect();
    choosing_.disconnect();
    sheet_.SetObserver(nullptr);
  }

  void SheetStateChanged() override {
    if (sheet_.Closed()) {
      set_visible(false);
      return;
    }
    const size_t active = sheet_.ActiveIndex();
    if (active < views_.size() && !views_[active]) {
      views_[active] = std::make_unique<DialogView>(sheet_.PageDialog(active));
      holders_[active]->append(views_[active]->Widget());
    }
    syncing_ = true;
    notebook_.set_current_page(static_cast<int>(active));
    syncing_ = false;
    apply_.set_sensitive(sheet_.ApplyEnabled());
    help_.set_sensitive(sheet_.HelpEnabled());
  }

 private:
  void AddButton(Gtk::Button& button, const char* label, std::function<void()> press) {
    button.set_label(label);
    button.set_use_underline(true);
    button.set_size_request(80, -1);
    button.signal_clicked().connect(std::move(press));
    buttons_.append(button);
  }

  PropertySheet& sheet_;
  Gtk::Box box_;
  Gtk::Notebook notebook_;
  Gtk::Box buttons_;
  Gtk::Button ok_, cancel_, apply_, help_;
  std::vector<Gtk::Box*> holders_;
  std::vector<std::unique_ptr<DialogView>> views_;
  bool syncing_ = false;
  sigc::connection switching_, choosing_;
};

class GtkFrontEnd : public FrontEnd {
 public:
  GtkFrontEnd() : messages_([this](int) { quit_ = true; }) {
    auto css = Gtk::CssProvider::create();
    css->load_from_data(kStyle);
    Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), css,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }

  void SetHostWindow(void* window) override { host_ = static_cast<GtkWindow*>(window); }

  Answer ShowMessageBox(const MessageBoxSpec& box, Dialog*) override {
    FollowLayout();
    const auto type = box.icon == Icon::Error     ? Gtk::MessageType::ERROR
                      : box.icon == Icon::Warning ? Gtk::MessageType::WARNING
                      : box.icon == Icon::Question ? Gtk::MessageType::QUESTION
                                                   : Gtk::MessageType::INFO;
    Gtk::MessageDialog message(Utf16ToUtf8(box.caption.empty() ? box.text : box.caption), false, type,
                               Gtk::ButtonsType::NONE, true);
    if (!box.caption.empty()) message.set_secondary_text(Utf16ToUtf8(box.text));
    message.set_title(Utf16ToUtf8(box.caption));
    if (Gtk::Window* owner = Top()) message.set_transient_for(*owner);
    for (Answer a : {Answer::Yes, Answer::No, Answer::Ok, Answer::Cancel}) {
      if (Offers(box.buttons, a)) message.add_button(ButtonLabel(a), static_cast<int>(a));
    }
    message.set_default_response(static_cast<int>(DefaultAnswer(box.buttons)));
    std::optional<Answer> answer;
    message.signal_response().connect([&](int response) {
      const auto pressed = static_cast<Answer>(response);
      answer = Offers(box.buttons, pressed) ? pressed : CloseAnswer(box.buttons);
    });
    message.present();
    RunUntil([&] { return answer.has_value(); });
    return answer.value_or(CloseAnswer(box.buttons));
  }

  void RunModal(Dialog& dialog, Dialog*) override {
    FollowLayout();
    DialogWindow window(dialog, Top());
    windows_.push_back(&window);
    window.present();
    RunUntil([&] { return dialog.Ended(); });
    if (!dialog.Ended()) dialog.UserClose();
    windows_.pop_back();
  }

  // The desktop's file chooser (GTK's own, or the portal's where one runs; GtkFileDialog needs GTK
  // 4.10, newer than Debian's), modal over the top window, offering the files of the kind asked
  // for (a "*.BMP" pattern matches without regard to case, as on the platform) in the folder asked
  // for.
  std::optional<std::filesystem::path> ChooseOpenFile(const OpenFileSpec& desc, Dialog*) override {
    auto chooser = Gtk::FileChooserNative::create("Open", Gtk::FileChooser::Action::OPEN, "_Open", "_Cancel");
    chooser->set_modal(true);
    if (Gtk::Window* owner = Top()) chooser->set_transient_for(*owner);
    if (!desc.pattern.empty()) {
      auto filter = Gtk::FileFilter::create();
      const std::string pattern = Utf16ToUtf8(desc.pattern);
      filter->set_name(Utf16ToUtf8(desc.filterName) + " (" + pattern + ")");
      if (pattern.starts_with("*.") && pattern.find_first_of("*?[", 2) == std::string::npos) {
        filter->add_suffix(pattern.substr(2));
      } else {
        filter->add_pattern(pattern);
      }
      chooser->add_filter(filter);
    }
    std::error_code error;
    if (!desc.folder.empty() && std::filesystem::is_directory(desc.folder, error)) {
      chooser->set_current_folder(Gio::File::create_for_path(desc.folder.string()));
    }
    std::optional<int> response;
    chooser->signal_response().connect([&](int r) { response = r; });
    chooser->show();
    RunUntil([&] { return response.has_value(); });
    if (!response) chooser->hide();  // the process is quitting
    if (response != Gtk::ResponseType::ACCEPT) return std::nullopt;
    const Glib::RefPtr<Gio::File> file = chooser->get_file();
    if (!file || file->get_path().empty()) return std::nullopt;  // not a local file
    return std::filesystem::path(file->get_path());
  }

  void RunSheet(PropertySheet& sheet) override {
    FollowLayout();
    SheetWindow window(sheet);
    windows_.push_back(&window);
    window.present();
    RunUntil([&] { return sheet.Closed(); });
    if (!sheet.Closed()) sheet.Cancel();
    windows_.pop_back();
  }

 private:
  static const char* ButtonLabel(Answer a) {
    switch (a) {
      case Answer::Yes: return "_Yes";
      case Answer::No: return "_No";
      case Answer::Ok: return "_OK";
      case Answer::Cancel: return "_Cancel";
    }
    return "";
  }
  // The window a new one belongs to: the top dialog, else the program's own window.
  Gtk::Window* Top() {
    if (!windows_.empty()) return windows_.back();
    return host_ ? Glib::wrap(host_) : nullptr;
  }
  // Widgets made from now on read from the right in a right-to-left layout.
  static void FollowLayout() {
    Gtk::Widget::set_default_direction(RightToLeft() ? Gtk::TextDirection::RTL : Gtk::TextDirection::LTR);
  }
  // Runs the main loop, nested, until `done` says so or the process is told to quit.
  void RunUntil(const std::function<bool()>& done) {
    auto context = Glib::MainContext::get_default();
    while (!quit_ && !done()) context->iteration(true);
  }

  platform::GLibMessageLoop messages_;
  bool quit_ = false;
  std::vector<Gtk::Window*> windows_;
  GtkWindow* host_ = nullptr;
};

}  // namespace
}  // namespace marvo::dialog::gtk

extern "C" __attribute__((visibility("default"))) marvo::dialog::FrontEnd* MarvoCreateWindowFrontEnd(char* error,
                                                                                                    size_t size) {
  try {
    if (!gtk_init_check()) {
      std::snprintf(error, size, "there is no display to open windows on (DISPLAY or WAYLAND_DISPLAY is not set)");
      return nullptr;
    }
    Gtk::init_gtkmm_internals();
    // The program's name, for its windows' class and the files it records as recently used.
    if (!g_get_prgname()) g_set_prgname(program_invocation_short_name);
    return new marvo::dialog::gtk::GtkFrontEnd();
  } catch (const std::exception& e) {
    std::snprintf(error, size, "%s", e.what());
  } catch (...) {
    std::snprintf(error, size, "the window toolkit failed to start");
  }
  return nullptr;
}

static_assert(std::is_same_v<decltype(&MarvoCreateWindowFrontEnd), CreateWindowFrontEnd>);
