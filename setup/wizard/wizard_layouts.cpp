/*
 * Describes every wizard page and the hint dialog as compile-time tables. Each control entry gives
 * an id, a kind, a position and size in dialog units, a text key and flags. Each DialogLayout ties
 * a page number, its size, a title key and its controls together. The pages resolve the text keys
 * at run time through SetupTexts, and an empty key leaves a control for page code to fill. The
 * static_assert checks every layout while compiling, and the accessors return references to these
 * constants.
 */
#include "setup/wizard/wizard_layouts.h"

namespace marvo::setup {
namespace {

using dialog::ControlKind;
using dialog::ControlSpec;
using dialog::DialogLayout;
using dialog::kDefault;
using dialog::kDisabled;
using dialog::kGroupStart;
using dialog::kNoId;
using enum ControlKind;

// Page size and the row of buttons at the bottom right.
constexpr int kWidth = 290, kHeight = 226;
// The buttons end at 217, nine units above the bottom edge at 226.
constexpr int kButtonY = 202, kButtonW = 50, kButtonH = 15;
// Back spans 122 to 172, Next 176 to 226 and Exit 232 to 282, which leaves eight units to the
// right edge at 290.
constexpr int kBackX = 122, kNextX = 176, kExitX = 232;

// Back and Next are disabled here; the family button is the default and is what leads on.
constexpr ControlSpec kTypeControls[] = {
    {kNoId, Static, 14, 14, 262, 20, u"IDC_TYPE_TOP"},
    {kNoId, Static, 14, 60, 262, 12, u"IDC_STATIC_TYPE"},
    {kTypeFamilyButton, PushButton, 80, 90, 130, 24, u"IDC_TYPEONE_BUTTON", kDefault},
    {kTypeBack, PushButton, kBackX, kButtonY, kButtonW, kButtonH, u"IDC_Prev", kDisabled},
    {kTypeNext, PushButton, kNextX, kButtonY, kButtonW, kButtonH, u"IDC_NEXT", kDisabled},
    {kTypeExit, PushButton, kExitX, kButtonY, kButtonW, kButtonH, u"IDC_SETUP_EXIT"},
};
// Every page uses this same title key.
constexpr DialogLayout kType{kTypePage, kWidth, kHeight, u"IDC_STATIC_Top_ONE", kTypeControls};

// LanguagePage::Fill supplies the list's rows. Back is disabled, and LanguagePage handles no Back
// click.
constexpr ControlSpec kLanguageControls[] = {
    {kNoId, Static, 14, 10, 262, 14, u"IDC_STATIC_Top_ONE"},
    {kNoId, Static, 14, 28, 262, 36, u"IDC_STATIC_WELCOME_ONE"},
    {kNoId, Static, 14, 70, 262, 12, u"IDC_STATIC_LANGUAGE"},
    {kLanguageList, ListBox, 14, 84, 150, 100, u""},
    {kLanguageInformation, PushButton, 172, 84, 104, 15, u"IDC_MACHINE_DATA"},
    {kLanguageBack, PushButton, kBackX, kButtonY, kButtonW, kButtonH, u"IDC_Prev", kDisabled},
    {kLanguageNext, PushButton, kNextX, kButtonY, kButtonW, kButtonH, u"IDC_OK", kDefault},
    {kLanguageExit, PushButton, kExitX, kButtonY, kButtonW, kButtonH, u"IDC_SETUP_EXIT"},
};
constexpr DialogLayout kLanguage{kLanguagePage, kWidth, kHeight, u"IDC_STATIC_Top_ONE", kLanguageControls};

// kGroupStart on Yes makes the two radio buttons one group. Next starts disabled yet is the
// default button, and AgreementPage enables it once Yes is checked.
constexpr ControlSpec kAgreementControls[] = {
    {kNoId, Static, 14, 8, 262, 20, u"IDC_STATIC_LIS"},
    {kNoId, Static, 14, 30, 262, 10, u"IDC_STATIC_LIS2"},
    {kAgreementText, ListBox, 14, 42, 262, 124, u""},
    {kAgreeYes, RadioButton, 14, 172, 120, 10, u"IDC_RADIO_YES", kGroupStart},
    {kAgreeNo, RadioButton, 14, 185, 120, 10, u"IDC_RADIO_NO"},
    {kAgreementBack, PushButton, kBackX, kButtonY, kButtonW, kButtonH, u"IDturn"},
    {kAgreementNext, PushButton, kNextX, kButtonY, kButtonW, kButtonH, u"IDC_NEXT", kDisabled | kDefault},
    {kAgreementExit, PushButton, kExitX, kButtonY, kButtonW, kButtonH, u"IDC_SETUP_EXIT"},
};
constexpr DialogLayout kAgreement{kAgreementPage, kWidth, kHeight, u"IDC_STATIC_Top_ONE", kAgreementControls};

// The bar is a Picture control painted through ProgressPage::OnDraw. Only Cancel, which sits in
// the Exit position, is active.
constexpr ControlSpec kProgressControls[] = {
    {kNoId, Static, 14, 14, 262, 14, u"IDC_STATIC_WELCOME_PRO"},
    {kNoId, Static, 14, 70, 262, 10, u"IDC_STATIC_PROGESSING"},
    {kProgressBar, Picture, 14, 84, 262, 12, u""},
    {1061, Static, 14, 104, 262, 20, u"IDC_STATIC_PRO_HINT"},
    {kProgressBack, PushButton, kBackX, kButtonY, kButtonW, kButtonH, u"IDC_Prev", kDisabled},
    {kProgressNext, PushButton, kNextX, kButtonY, kButtonW, kButtonH, u"IDC_NEXT", kDisabled},
    {kProgressCancel, PushButton, kExitX, kButtonY, kButtonW, kButtonH, u"IDCANCELPRO"},
};
constexpr DialogLayout kProgress{kProgressPage, kWidth, kHeight, u"IDC_STATIC_Top_ONE", kProgressControls};

// Next is the default button, and only Back is disabled.
constexpr ControlSpec kUsbControls[] = {
    {kNoId, Static, 14, 14, 262, 24, u"IDC_STATIC_WELCOME_DETECT"},
    {kNoId, Static, 14, 50, 262, 100, u"IDC_STATIC_DET"},
    {kUsbBack, PushButton, kBackX, kButtonY, kButtonW, kButtonH, u"IDC_Prev", kDisabled},
    {kUsbNext, PushButton, kNextX, kButtonY, kButtonW, kButtonH, u"IDC_NEXT", kDefault},
    {kUsbExit, PushButton, kExitX, kButtonY, kButtonW, kButtonH, u"IDC_SETUP_EXIT"},
};
constexpr DialogLayout kUsb{kUsbPage, kWidth, kHeight, u"IDC_STATIC_Top_ONE", kUsbControls};

// Completion has no Back or Next; Done takes the Exit position.
constexpr ControlSpec kCompletionControls[] = {
    {kNoId, Static, 14, 14, 262, 24, u"IDD_COMPLETE_ONE"},
    {kNoId, Static, 14, 50, 262, 20, u"IDC_STATIC_COM"},
    {kCompletionRegister, CheckBox, 14, 78, 200, 12, u"IDC_CHECK"},
    {kCompletionDefault, CheckBox, 14, 94, 200, 12, u"IDC_DEFAULT"},
    {kNoId, Static, 14, 120, 262, 12, u"IDC_STATIC_COM_END"},
    {kCompletionDone, PushButton, kExitX, kButtonY, kButtonW, kButtonH, u"IDOKCOMPLETE", kDefault},
};
constexpr DialogLayout kCompletion{kCompletionPage, kWidth, kHeight, u"IDC_STATIC_Top_ONE", kCompletionControls};

// Back sits in Next's position and is the default; this page has no Next.
constexpr ControlSpec kDocumentsControls[] = {
    {kNoId, Static, 14, 14, 262, 20, u"IDC_STATIC_WELCOME_DATA"},
    {kDocumentsQuickGuide, PushButton, 40, 50, 210, 18, u"IDC_FAST_SETUP"},
    {kDocumentsUserGuide, PushButton, 40, 76, 210, 18, u"IDC_USER_MANUAL"},
    {kDocumentsReader, PushButton, 40, 102, 210, 18, u"IDC_SETUP_ADOBE"},
    {kDocumentsBack, PushButton, kNextX, kButtonY, kButtonW, kButtonH, u"IDturn", kDefault},
    {kDocumentsExit, PushButton, kExitX, kButtonY, kButtonW, kButtonH, u"IDC_SETUP_EXIT"},
};
constexpr DialogLayout kDocuments{kDocumentsPage, kWidth, kHeight, u"IDC_STATIC_Top_ONE", kDocumentsControls};

// The hint text has an empty key in the layout and is set by HintDialog::Init.
constexpr ControlSpec kHintControls[] = {
    {kHintText, Static, 12, 12, 216, 60, u""},
    {kHintOk, PushButton, 64, 80, 50, 15, u"ID_HINT_OK", kDefault},
    {kHintExit, PushButton, 126, 80, 50, 15, u"ID_HINT_CANCEL"},
};
// The 240-unit hint dialog centres its two buttons: OK spans 64 to 114 and Exit 126 to 176,
// leaving 64 units free on each side.
constexpr DialogLayout kHint{kHintDialog, 240, 104, u"IDD_DIALOG_HINT", kHintControls};

// A malformed table stops the build instead of failing at run time.
static_assert(dialog::IsWellFormed(kType) && dialog::IsWellFormed(kLanguage) && dialog::IsWellFormed(kAgreement) &&
              dialog::IsWellFormed(kProgress) && dialog::IsWellFormed(kUsb) && dialog::IsWellFormed(kCompletion) &&
              dialog::IsWellFormed(kDocuments) && dialog::IsWellFormed(kHint));

}  // namespace

// The constants have internal linkage and static storage, so the returned references stay valid
// for the whole program.
const DialogLayout& TypeLayout() { return kType; }
const DialogLayout& LanguageLayout() { return kLanguage; }
const DialogLayout& AgreementLayout() { return kAgreement; }
const DialogLayout& ProgressLayout() { return kProgress; }
const DialogLayout& UsbLayout() { return kUsb; }
const DialogLayout& CompletionLayout() { return kCompletion; }
const DialogLayout& DocumentsLayout() { return kDocuments; }
const DialogLayout& HintLayout() { return kHint; }

}  // namespace marvo::setup
