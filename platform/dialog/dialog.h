#pragma once
// A dialog as a model of controls by number. The dialog's logic (a DialogLogic) fills the controls
// and answers their notifications; front ends draw the controls from the dialog's layout, pass the
// user's actions in through the User* calls and follow the model's changes through an observer. The
// logic never sees a toolkit, so it is tested through this model alone.
//
// The model keeps the platform's habits that dialog logic relies on: setting an edit's text from the
// program notifies Changed as typing does (a combo box's text does not), checking a box or choosing a
// list entry from the program notifies nothing, a text limit binds only what the user types, and
// a radio button checked by the user unchecks the others of its group.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog/image.h"
#include "platform/dialog/layout.h"
#include "platform/dialog/message_box.h"

namespace marvo::dialog {

class Dialog;
class PropertySheet;

// What happened to a control.
enum class Event {
  Changed,           // the text of an edit (or an editable combo box's field) changed
  SelectionChanged,  // the user chose a list entry
  FocusLost,         // the user left an edit or an editable combo box
  Clicked,           // a push button was pressed, or the user changed a check box or radio button
  Scrolled,          // the user moved a scroll bar
};

enum class ScrollCode { LineLeft, LineRight, PageLeft, PageRight, Track, Position, Left, Right, End };

struct Notification {
  int id = 0;
  Event event = Event::Changed;
  ScrollCode scroll = ScrollCode::End;  // Scrolled only
  int position = 0;                     // Scrolled with Track or Position: where the thumb is
};

struct Control {
  ControlSpec desc;
  std::u16string text;
  int value = 0;                    // check boxes and radio buttons 0/1; up-downs and scroll bars the position
  int minimum = 0, maximum = 100;  // up-downs and scroll bars
  std::vector<std::u16string> items;  // combo and list boxes
  std::vector<intptr_t> itemData;
  int selection = -1;
  size_t textLimit = 0;  // characters the user may type, 0 for no limit
  bool enabled = true;
  bool shown = true;
  Image picture;  // pictures and owner-drawn buttons
};

// The code behind a dialog. Defaults do nothing.
class DialogLogic {
 public:
  virtual ~DialogLogic() = default;
  // Once, before the dialog is first shown: fill the controls.
  virtual void OnInit(Dialog&) {}
  virtual void OnNotify(Dialog&, const Notification&) {}
  // The picture of an owner-drawn control, at its size; nothing leaves the picture as it was.
  virtual std::optional<Image> OnDraw(Dialog&, int /*id*/, Size) { return std::nullopt; }
  // Help for one control (the user pressed F1 on it).
  virtual void OnContextHelp(Dialog&, int /*id*/) {}
};

class Dialog {
 public:
  // Follows the model's changes: front ends redraw what changed.
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void ControlChanged(int id) = 0;
    virtual void TitleChanged() {}
    // The logic ended the dialog (a modal dialog closes).
    virtual void DialogEnded() {}
  };

  Dialog(const DialogLayout& layout, std::unique_ptr<DialogLogic> logic);
  ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  int Id() const { return layout_.id; }
  const DialogLayout& Layout() const { return layout_; }
  DialogLogic& Logic() { return *logic_; }
  const std::u16string& Title() const { return title_; }
  void SetTitle(std::u16string title);
  // Sets every control's label (and the title) from the layout's text-table keys.
  void LoadLabels(const std::function<std::u16string(std::u16string_view key)>& text);

  // ---- controls (the logic's side) ----
  bool Has(int id) const;
  // The control; throws std::out_of_range naming the dialog and the number when there is none.
  const Control& Get(int id) const;
  const std::vector<Control>& Controls() const { return controls_; }

  const std::u16string& Text(int id) const { return Get(id).text; }
  void SetText(int id, std::u16string_view text);
  // The text as a whole decimal number (surrounding blanks allowed); nothing for anything else.
  std::optional<long> Number(int id) const;
  void SetNumber(int id, long number);
  void SetTextLimit(int id, size_t characters);

  bool Checked(int id) const { return Get(id).value != 0; }
  void SetChecked(int id, bool checked);
  // Checks a radio button and unchecks the others of its group.
  void CheckRadio(int id);

  void SetRange(int id, int minimum, int maximum);
  int Position(int id) const { return Get(id).value; }
  void SetPosition(int id, int position);  // clamped to the range

  void ClearItems(int id);
  int AddItem(int id, std::u16string_view text, intptr_t data = 0);  // its index
  void RemoveItem(int id, int index);
  int ItemCount(int id) const { return static_cast<int>(Get(id).items.size()); }
  const std::u16string& Item(int id, int index) const;
  intptr_t ItemData(int id, int index) const;
  int Selection(int id) const { return Get(id).selection; }
  // Selects an entry (-1 for none); an editable combo box shows its text.
  void Select(int id, int index);
  // The index of the entry with exactly this text, -1 when there is none.
  int FindItem(int id, std::u16string_view text) const;

  bool Enabled(int id) const { return Get(id).enabled; }
  void Enable(int id, bool enabled);
  bool Shown(int id) const { return Get(id).shown; }
  void Show(int id, bool shown);

  // Asks the logic for the picture of an owner-drawn control again.
  void Redraw(int id);
  Size PixelSizeOf(int id) const;

  // ---- services to the logic ----
  // Shows a message box over this dialog and returns the user's answer.
  Answer MessageBox(const MessageBoxSpec& box);
  // Runs a dialog modally over this one; its result (the value its logic ended it with).
  intptr_t RunModal(const DialogLayout& layout, std::unique_ptr<DialogLogic> logic);
  // Ends this dialog when it runs modally.
  void EndDialog(intptr_t result);
  bool Ended() const { return ended_; }
  intptr_t Result() const { return result_; }
  // Tells the property sheet that holds this page that its settings changed (enables Apply).
  void SheetChanged();

  // ---- the front end's side ----
  void SetObserver(Observer* observer) { observer_ = observer; }
  // Runs the logic's OnInit the first time, then draws the owner-drawn controls.
  void Start();
  bool Started() const { return started_; }
  // The user acted on a control. A control that is disabled or hidden, or of another kind, is not
  // acted on and gives false.
  bool UserType(int id, std::u16string_view text);  // edits, editable combo boxes
  bool UserLeave(int id);                           // edits, editable combo boxes
  bool UserSelect(int id, int index);               // combo and list boxes
  bool UserCheck(int id, bool checked);             // check boxes; radio buttons only with true
  bool UserClick(int id);                           // push buttons
  bool UserSpin(int id, int steps);                 // up-downs (with a usable edit): steps its edit's number
  bool UserScroll(int id, ScrollCode code, int position);
  void UserHelp(int id);
  // The user closed the window (its close button, Escape): the logic hears Cancel (IDCANCEL
  // clicked), as from a Cancel button; a modal dialog its logic leaves open ends with IDCANCEL.
  void UserClose();
  // Whether the user can act on the control now.
  bool Usable(int id) const;

  // Set by the property sheet that shows this dialog as a page.
  void SetSheet(PropertySheet* sheet) { sheet_ = sheet; }
  PropertySheet* Sheet() const { return sheet_; }

 private:
  Control& Mutable(int id);
  void Notify(int id, Event event);
  void Changed(int id);

  const DialogLayout& layout_;
  std::unique_ptr<DialogLogic> logic_;
  std::vector<Control> controls_;
  std::u16string title_;
  Observer* observer_ = nullptr;
  PropertySheet* sheet_ = nullptr;
  bool started_ = false;
  bool ended_ = false;
  intptr_t result_ = 0;
};

}  // namespace marvo::dialog
