/*
 * Supplies the installer's texts by key. Each lookup reads the "StringName" section of the setup
 * texts file in the chosen language folder on the medium, and falls back to a compiled-in English
 * table. SetupTexts holds the medium, the language and a TextTable that the constructor sets up
 * once. operator() hands that table to text::Lookup together with the built-in default for the
 * key. SetupTextDefaults exposes the same table to other code. The keys here must match the label
 * keys used by the page layouts and the wizard, since a key with no entry has nothing to fall back
 * on.
 */
#include "setup/setup_texts.h"

#include <array>

#include "common/install_family.h"

namespace marvo::setup {
namespace {

// std::to_array deduces the count from the list, so entries can be added or removed without
// touching a size. The language-name entries are keyed by folder name. The language page looks up
// each folder it finds on the medium, so "Simplified_Chinese" shows as "Simplified Chinese" unless
// the language's file gives another text for that key.
constexpr auto kDefaults = std::to_array<text::TextDefault>({
    // Messages and captions.
    {u"NOT_EXIST_MSG", u"Non-exist."},
    {u"IDC_Dcl", u"Tips"},
    {u"IDC_UnSpt", u"本应用程序不支持Windows 98."},
    {u"IDC_WARNUNSUC_ONE", u"Failed to install the Olvane Marvo driver, please run the setup again."},
    {u"IDC_Cancelled", u"Installation be Cancelled"},
    {u"IDC_COPY_FAILED", u"Fail to Copy Files"},
    {u"IDC_COPY_FAILED_CAPTION", u"Installation"},
    {u"IDC_SETUP_CANCELLED", u"Setup Cancelled"},
    {u"IDC_CUPS_QUEUE_FAILED", u"The Olvane Marvo printer is installed, but its CUPS queue could not be made, so other applications do not see it yet:"},
    {u"IDC_ISADMIN_ONE", u"Insufficient permissions. You must have administrator rights\nto install the Olvane Marvo driver."},
    {u"IDC_ISADMIN_TIPS", u"Tips"},
    {u"IDC_EXIT", u"Exit"},
    {u"IDC_STATIC_EXIT_ONE", u"Are you sure you want to exit Olvane Marvo setup wizard?"},
    {u"IDD_vers1", u"Windows 4.0"},
    {u"IDD_vers2", u"Windows x64"},
    {u"IDD_PMname2", u"Olvane Marvo Language Monitor"},
    // Shortcuts.
    {u"IDC_hkey", u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"},
    {u"IDC_Help", u"\\Help file.lnk"},
    {u"IDC_hlpfile1", u"\\Marvoui.chm"},
    {u"IDC_hlpSetDesc1", u"Help files will supply you with all the information about the Olvane Marvo printer."},
    {u"IDC_chDirfile", u"\\printer moniter.lnk"},
    {u"IDC_exeFullPath1", u"\\Marvosm.exe"},
    {u"IDC_SetDescp1", u"Olvane Marvo printer status monitor"},
    {u"IDC_uninstall", u"\\Uninstall.lnk"},
    {u"IDC_deletpath1", u"\\Marvouis.exe"},
    {u"ID_uninstalldescp1", u"Uninstall file will help you to uninstall the Olvane Marvo printer driver."},
    // Buttons.
    {u"IDC_Prev", u"Prev(&P)"},
    {u"ID_Prev", u"Prev(&P)"},
    {u"IDC_NEXT", u"Next(&N)"},
    {u"ID_NEXT", u"Next(&N)"},
    {u"IDturn", u"Back(&N)"},
    {u"IDC_SETUP_EXIT", u"Exit(&E)"},
    {u"IDC_OK", u"Next(&N)"},
    {u"IDCANCELPRO", u"Cancel(&C)"},
    // Type page.
    {u"IDC_TYPE_TOP", u"Welcome to Olvane Marvo printer."},
    {u"IDC_STATIC_TYPE", u"Please select the printer type"},
    {u"IDC_TYPEONE_BUTTON", u"Olvane Marvo(&F)"},
    // Language page.
    {u"IDC_STATIC_Top_ONE", u"Olvane Marvo setup wizard."},
    {u"IDC_STATIC_WELCOME_ONE",
     u"This wizard will help you install the printer driver for the Olvane Marvo, it is recommended that you close\\nall other applications before starting setup."},
    {u"IDC_STATIC_LANGUAGE", u"Please select language"},
    {u"IDC_MACHINE_DATA", u"Installation Information(&U)"},
    // Agreement page.
    {u"IDC_STATIC_LIS", u"Please read the License Agreement carefully, and accept it before installation."},
    {u"IDC_STATIC_LIS2", u"End-User License Agreement."},
    {u"IDC_RADIO_YES", u"I agree"},
    {u"IDC_RADIO_NO", u"I disagree"},
    // Progress page.
    {u"IDC_STATIC_WELCOME_PRO", u"Driver installing, please wait…"},
    {u"IDC_STATIC_PROGESSING", u"Copying…"},
    {u"IDC_STATIC_PRO_HINT", u"Copying the files may take a few minutes."},
    // USB connection page.
    {u"IDC_STATIC_WELCOME_DETECT", u"Turn on the printer and connect the USB cable before starting installation."},
    {u"IDC_STATIC_DET",
     u"1. Make sure the USB cable is connected; \\n2. Check the power supply of printer is\\nswitched on;\\n3. Select 'Auto install' when the message appears, then click 'Next', to finish the driver installation;\\n4. Click 'Next'."},
    // Completion page.
    {u"IDD_COMPLETE_ONE", u"Olvane Marvo driver installation is complete. Thank for your selection."},
    {u"IDC_STATIC_COM", u"Please register your product to receive notices of product updates."},
    {u"IDC_CHECK", u"Register product online"},
    {u"IDC_DEFAULT", u"Set this printer as default"},
    {u"IDC_STATIC_COM_END", u"Click 'Done', and exit the setup wizard."},
    {u"IDOKCOMPLETE", u"Done(&D)"},
    // Included documents page.
    {u"IDC_STATIC_WELCOME_DATA", u"For your convenience, we provide you with the following files."},
    {u"IDC_FAST_SETUP", u"Quick Setup Guide(&Q)"},
    {u"IDC_USER_MANUAL", u"User Guide(&U)"},
    {u"IDC_SETUP_ADOBE", u"Install Adobe® Acrobat® Reader(&A)"},
    {u"IDC_NoSETFAST",
     u"The quick setup guide can’t be opened, please check whether the Adobe® Acrobat® Reader is installed or not."},
    {u"IDC_NoUsermanul",
     u"The user guide can’t be opened, please check whether the Adobe® Acrobat® Reader is installed or not."},
    {u"IDC_NoAdobe",
     u"There is no Adobe® Acrobat® Reader installer for this language on the disc, please download it from the Adobe web site."},
    // Uninstall hint.
    {u"IDD_DIALOG_HINT", u"Driver refresh tips"},
    {u"IDC_STATIC_HINT_ONE",
     u"A previous version of the Olvane Marvo printer has been installed, please uninstall the previous driver before installing the new driver. Are you sure you want to continue the uninstall?"},
    {u"IDC_UNINSTALL_HINT_ONE",
     u"Some Olvane Marvo installation files remain from a previous installation, please uninstall them before continuing the driver installation. Are you sure you want to continue the uninstall?"},
    {u"IDC_RESTART_HINT",
     u"Driver uninstall hasn't finished, please restart PC to finish it, then continue with the new driver installation. Are you sure you want to restart your PC?"},
    {u"ID_HINT_OK", u"OK(&O)"},
    {u"ID_HINT_CANCEL", u"Exit(&E)"},
    // The language list names each language in the wizard's current language.
    {u"English", u"English"}, {u"Arabic", u"Arabic"}, {u"Simplified_Chinese", u"Simplified Chinese"}, {u"Czech", u"Czech"},
    {u"Danish", u"Danish"}, {u"Dutch", u"Dutch"}, {u"Finnish", u"Finnish"}, {u"French", u"French"},
    {u"German", u"German"}, {u"Hungarian", u"Hungarian"}, {u"Italian", u"Italian"}, {u"Japanese", u"Japanese"},
    {u"Norwegian", u"Norwegian"}, {u"Polish", u"Polish"}, {u"Portuguese", u"Portuguese"}, {u"Russian", u"Russian"},
    {u"Slovak", u"Slovak"}, {u"Spanish", u"Spanish"}, {u"Swedish", u"Swedish"}, {u"Turkish", u"Turkish"},
});

}  // namespace

// The span views the namespace-scope array, which lives for the whole program, so callers may keep
// the span as long as they like.
std::span<const text::TextDefault> SetupTextDefaults() { return kDefaults; }

// Both arguments are taken by value and moved into the members; the places closure below then
// copies them.
SetupTexts::SetupTexts(std::filesystem::path medium, std::string language)
    : medium_(std::move(medium)), language_(std::move(language)) {
  // This is the size of one text in the table's units; the longest entries above, such as the USB
  // steps, stay well below it.
  table_.size = 1024;
  // The welcome and USB entries above spell their breaks as backslash-n, which is the form this
  // setting acts on.
  table_.lineBreaks = true;
  // The closure captures its own copies of the medium and language rather than this. The table
  // therefore stays usable when a SetupTexts is copied or moved, as happens each time the wizard
  // gets one back by value.
  table_.places = [medium = medium_, language = language_]() -> std::vector<std::filesystem::path> {
    if (language.empty()) return {};
    // For example, a medium at /media/disc with language "French" yields one place:
    // /media/disc/French/ followed by the setup texts file name.
    return {medium / language / install::kSetupTextsFile};
  };
}

std::u16string SetupTexts::operator()(std::u16string_view key) const {
  // The default is fetched on every call and passed in, and Lookup decides whether the file's
  // entry or that default comes back. Showing another language needs a new SetupTexts, because the
  // language is fixed when the object is built.
  return text::Lookup(table_, u"StringName", key, text::DefaultText(kDefaults, key));
}

}  // namespace marvo::setup
