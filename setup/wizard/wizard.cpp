/*
 * Drives the installer as a chain of modal pages. RunWizard keeps a step value, shows the page or
 * runs the action for that step, and takes the step the page ended with as the next one. Every
 * page derives from Page, which loads its labels in the current language before the page's own
 * Init runs. All pages share one Run, which holds the medium with its language, the injected
 * services and the default-printer keeper. Install sits between the agreement and the later pages:
 * it deals with an earlier installation, runs the copying worker behind the progress page, then
 * adds the USB printer. The default printer is remembered on the language page and restored and
 * settled on the completion page, so that order must hold.
 */
#include "setup/wizard/wizard.h"

#include <fstream>
#include <memory>

#include "base/utf16.h"
#include "common/install_family.h"
#include "common/language_table.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/front_end.h"
#include "setup/cups_queue.h"
#include "setup/install_files.h"
#include "setup/previous_install.h"
#include "setup/printer_setup.h"
#include "setup/wizard/wizard_layouts.h"

namespace marvo::setup {
namespace fs = std::filesystem;
using dialog::Answer;
using dialog::Buttons;
using dialog::Dialog;
using dialog::DialogLogic;
using dialog::Event;
using dialog::MessageBoxSpec;
using dialog::Notification;

namespace {

// What a page ends with: the next step of the wizard.
// (Numbers apart from the buttons' IDOK and IDCANCEL, which a dialog closed by its window ends with.)
enum Step : intptr_t {
  // ShowPage turns any result below this value into kExit, so a page closed without choosing a
  // step counts as leaving with exit code 0.
  kExit = 100,        // the user left the wizard
  kEnd,               // setup ends with exit code 1
  kToType,
  kToLanguage,
  kToAgreement,
  kToDocuments,
  kToInstall,         // the agreement was accepted: check for an earlier installation
  kInstalled,         // the worker succeeded
  kInstallFailed,     // the worker failed or was cancelled (its message was shown)
  kToUsb,
  kToCompletion,
};

// The shared state of one run.
struct Run {
  // LanguagePage::Choose changes the language field in place, so pages read it at the moment they
  // need it instead of keeping a copy.
  Medium medium;
  // This is held by reference, so the services passed to RunWizard must outlive the run.
  const WizardServices& services;
  // It is remembered on the language page and restored and finished on the completion page.
  DefaultPrinterKeeper defaultPrinter;
  bool rightToLeft = false;  // started for Arabic

  // Each call builds a new SetupTexts by value, so callers take it again after the language
  // changes, as Choose does.
  SetupTexts Texts() const { return medium.Texts(); }
};

// The base of every page: labels from the current language, and the shared run.
class Page : public DialogLogic {
 public:
  explicit Page(Run& run) : run_(run) {}
  // Labels are loaded first and the page's Init runs after, so text an Init sets itself, as the
  // hint dialog does, is not replaced by the layout's label.
  void OnInit(Dialog& d) override {
    const SetupTexts texts = run_.Texts();
    d.LoadLabels([&](std::u16string_view key) { return texts(key); });
    Init(d);
  }
  virtual void Init(Dialog&) {}

 protected:
  // Both keys are looked up in the current language; the buttons default to a single OK.
  Answer Message(Dialog& d, std::u16string_view captionKey, std::u16string_view textKey, Buttons buttons = Buttons::Ok) {
    const SetupTexts texts = run_.Texts();
    return d.MessageBox({texts(captionKey), texts(textKey), buttons});
  }
  // Exit on a page of the wizard: asks first.
  bool ConfirmExit(Dialog& d) { return Message(d, u"IDC_EXIT", u"IDC_STATIC_EXIT_ONE", Buttons::YesNo) == Answer::Yes; }

  // The Run lives in RunWizard for the whole loop, so it outlives every page that refers to it.
  Run& run_;
};

class TypePage : public Page {
 public:
  using Page::Page;
  void OnNotify(Dialog& d, const Notification& n) override {
    if (n.event != Event::Clicked) return;
    if (n.id == kTypeFamilyButton) d.EndDialog(kToLanguage);
    // Unlike the later pages, exit here ends the wizard at once without asking.
    if (n.id == kTypeExit || n.id == dialog::IDCANCEL) d.EndDialog(kExit);
  }
};

class LanguagePage : public Page {
 public:
  using Page::Page;
  void Init(Dialog& d) override {
    // This runs each time the page opens, including after Back from the agreement or documents
    // page, so the default printer is remembered afresh on every visit.
    run_.defaultPrinter.Remember();
    Fill(d);
  }
  void OnNotify(Dialog& d, const Notification& n) override {
    // Selection changes are handled before the click filter below, since they arrive with a
    // different event.
    if (n.id == kLanguageList && n.event == Event::SelectionChanged) return Choose(d, d.Selection(kLanguageList));
    if (n.event != Event::Clicked) return;
    switch (n.id) {
      // The documents page needs no administrator rights. Only Next checks them, and when they are
      // missing the page stays open after the message.
      case kLanguageInformation: return d.EndDialog(kToDocuments);
      case kLanguageNext:
        if (!run_.services.isAdministrator()) {
          Message(d, u"IDC_ISADMIN_TIPS", u"IDC_ISADMIN_ONE");
          return;
        }
        return d.EndDialog(kToAgreement);
      case kLanguageExit:
      case dialog::IDCANCEL:
        if (ConfirmExit(d)) d.EndDialog(kExit);
        return;
    }
  }

 private:
  // Row i of the list shows folder i of PresentFolders, labelled by using the folder name as a
  // text key. Choose maps a selected row back by that same position, so both must see the folders
  // in the same order.
  void Fill(Dialog& d) {
    const SetupTexts texts = run_.Texts();
    d.ClearItems(kLanguageList);
    for (const std::string& folder : languages::PresentFolders(run_.medium.root)) {
      const int index = d.AddItem(kLanguageList, texts(Utf8ToUtf16(folder)));
      if (folder == run_.medium.language) d.Select(kLanguageList, index);
    }
  }
  void Choose(Dialog& d, int index) {
    const auto present = languages::PresentFolders(run_.medium.root);
    // Nothing changes for row -1 (nothing selected), for a row past the folders, or for the
    // language already in use.
    if (index < 0 || index >= static_cast<int>(present.size()) || present[index] == run_.medium.language) return;
    const std::string& chosen = present[index];
    // Arabic is shown right to left by a program started for it; from there the languages of the
    // left-to-right build start that build again.
    static constexpr std::string_view kLeftToRight[] = {"English", "French", "Japanese", "Russian", "Turkish"};
    // For example, a left-to-right run that chooses "Arabic" restarts, and an Arabic run that
    // chooses "French" restarts. An Arabic run that chooses "German" stays and relabels in place,
    // as does a left-to-right run that chooses any language but Arabic.
    const bool restart = chosen == "Arabic" ? !run_.rightToLeft
                                            : run_.rightToLeft && std::find(std::begin(kLeftToRight), std::end(kLeftToRight),
                                                                            chosen) != std::end(kLeftToRight);
    if (restart) {
      // The new setup program gets the chosen folder as its only argument, and this run ends as an
      // exit with code 0.
      run_.services.start(run_.medium.root / install::FileName(install::Deliverable::Setup), {chosen});
      d.EndDialog(kExit);
      return;
    }
    // The page stays open and the language changes in place. The labels reload and the list is
    // refilled, so the names appear in the new language with the new row selected.
    run_.medium.language = chosen;
    const SetupTexts texts = run_.Texts();
    d.LoadLabels([&](std::u16string_view key) { return texts(key); });
    Fill(d);
  }
};

class AgreementPage : public Page {
 public:
  using Page::Page;
  void Init(Dialog& d) override {
    // The agreement is read line by line from the language folder, one list row per line; if the
    // file cannot be opened, the loop reads nothing and the list stays empty.
    std::ifstream in(run_.medium.LanguageFolder() / install::kAgreementFile);
    for (std::string line; std::getline(in, line);) d.AddItem(kAgreementText, Utf8ToUtf16(line));
    // No starts checked, so Next, which the layout disables, stays off until Yes is clicked.
    d.CheckRadio(kAgreeNo);
  }
  void OnNotify(Dialog& d, const Notification& n) override {
    if (n.event != Event::Clicked) return;
    switch (n.id) {
      case kAgreeYes:
      // A click on either radio button recomputes whether Next is enabled from the state of Yes.
      case kAgreeNo: d.Enable(kAgreementNext, d.Checked(kAgreeYes)); return;
      case kAgreementNext: return d.EndDialog(kToInstall);
      case kAgreementBack: return d.EndDialog(kToLanguage);
      case kAgreementExit:
      case dialog::IDCANCEL:
        if (ConfirmExit(d)) d.EndDialog(kExit);
        return;
    }
  }
};

// The progress page runs the install worker on its own thread; the page ends when it is done.
class ProgressPage : public Page {
 public:
  // The worker's outcome goes to `outcome`, which outlives the page.
  ProgressPage(Run& run, Outcome& outcome) : Page(run), outcome_(outcome) {}

  void Init(Dialog& d) override {
    // The worker reports its progress into this dialog's kProgressBar control.
    worker_.emplace(d, kProgressBar);
    // The job runs on the worker thread and stores its Outcome. The second callback ends the page
    // with the step that matches that outcome.
    const bool started = worker_->Start([this](install::Progress& progress) { outcome_ = InstallFiles(run_.medium, progress); },
                                        [this, &d] { d.EndDialog(outcome_.ok ? kInstalled : kInstallFailed); });
    // If the thread could not start, the copy-failed message goes into the outcome for Install to
    // show, and the page ends as a failure.
    if (!started) {
      const SetupTexts texts = run_.Texts();
      outcome_ = {false, MessageBoxSpec{texts(u"IDC_COPY_FAILED_CAPTION"), texts(u"IDC_COPY_FAILED")}};
      d.EndDialog(kInstallFailed);
    }
  }
  void OnNotify(Dialog& d, const Notification& n) override {
    // Cancel, and closing the window, only ask the worker to stop; the page stays until the
    // worker's done callback ends it. Disabling the button means the request is made once.
    if (n.event == Event::Clicked && (n.id == kProgressCancel || n.id == dialog::IDCANCEL) && worker_) {
      worker_->Cancel();
      d.Enable(kProgressCancel, false);
    }
  }
  std::optional<dialog::Image> OnDraw(Dialog& d, int id, dialog::Size size) override {
    // Painting the bar is left to the worker's progress object.
    return install::WorkerProgress::DrawBar(d, id, size);
  }

 private:
  // This refers to the Outcome in Install's frame, which Install reads after the page has closed.
  Outcome& outcome_;
  std::optional<install::WorkerProgress> worker_;
};

// Shortcuts, the uninstall entry and, where CUPS runs, the CUPS queue once the printer exists. A
// queue that cannot be made is told, and the installation stands: the printer prints without it.
void FinishPrinter(Run& run, const UsbPort& port) {
  // The shortcut names and descriptions come from the current language.
  CreateShortcuts(run.Texts());
  WriteUninstallEntry();
  std::string why;
  // Only a Failed result is reported, with the reason CreateCupsQueue left in why added after a
  // line break. Callers go on to the completion page either way.
  if (CreateCupsQueue(port.target, &why) == CupsQueue::Failed) {
    dialog::ShowMessageBox({run.Texts()(u"IDC_Dcl"), run.Texts()(u"IDC_CUPS_QUEUE_FAILED") + u"\n" + Utf8ToUtf16(why)});
  }
}

class UsbPage : public Page {
 public:
  using Page::Page;
  void OnNotify(Dialog& d, const Notification& n) override {
    if (n.event != Event::Clicked) return;
    if (n.id == kUsbNext) {
      // Each Next click detects the port again, so the user can connect the printer and click
      // until a port is found.
      const auto port = DetectUsbPort();
      if (!port) return;  // the page waits for the printer
      CreateUsbPrinter(*port);
      if (const auto printer = PrinterOfDriver(); printer && PrinterExists(*printer)) {
        FinishPrinter(run_, *port);
        d.EndDialog(kToCompletion);
        return;
      }
      // If no printer appeared after creation, the installation fails, and kInstallFailed makes
      // RunWizard call Rollback.
      Message(d, u"IDC_Dcl", u"IDC_WARNUNSUC_ONE");
      d.EndDialog(kInstallFailed);
    } else if ((n.id == kUsbExit || n.id == dialog::IDCANCEL) && ConfirmExit(d)) {
      d.EndDialog(kInstallFailed);
    }
  }
};

class CompletionPage : public Page {
 public:
  using Page::Page;
  void Init(Dialog& d) override {
    // Both boxes start checked.
    d.SetChecked(kCompletionRegister, true);
    d.SetChecked(kCompletionDefault, true);
    // Adding the printer may have changed the default printer.
    run_.defaultPrinter.Restore();
  }
  void OnNotify(Dialog& d, const Notification& n) override {
    // Done and closing the window both settle the default printer and write the install marker.
    // Only Done with the register box checked opens the registration address.
    if (n.event != Event::Clicked || (n.id != kCompletionDone && n.id != dialog::IDCANCEL)) return;
    run_.defaultPrinter.Finish(d.Checked(kCompletionDefault));
    WriteInstallMarker();
    if (n.id == kCompletionDone && d.Checked(kCompletionRegister)) {
      run_.services.open(Utf16ToUtf8(install::kMarvo.webAddress));
    }
    // kEnd makes RunWizard return 1.
    d.EndDialog(kEnd);
  }
};

class DocumentsPage : public Page {
 public:
  using Page::Page;
  void OnNotify(Dialog& d, const Notification& n) override {
    if (n.event != Event::Clicked) return;
    // Documents are taken from the current language's folder, so choosing another language on the
    // language page changes which files open.
    const fs::path documents = run_.medium.LanguageFolder() / install::kDocumentFolder;
    switch (n.id) {
      case kDocumentsQuickGuide:
        if (!run_.services.open((documents / "QuickSetupGuide.pdf").string())) Message(d, u"IDC_Dcl", u"IDC_NoSETFAST");
        return;
      case kDocumentsUserGuide:
        if (!run_.services.open((documents / "UserGuide.pdf").string())) Message(d, u"IDC_Dcl", u"IDC_NoUsermanul");
        return;
      case kDocumentsReader: return InstallReader(d);
      case kDocumentsBack: return d.EndDialog(kToLanguage);
      case kDocumentsExit:
      // Exit here leaves without the confirmation the language page asks for.
      case dialog::IDCANCEL: return d.EndDialog(kExit);
    }
  }

 private:
  void InstallReader(Dialog& d) {
    // Reader installers are listed only for these language folders; any other language gets the
    // no-installer message.
    static constexpr std::pair<std::string_view, std::string_view> kReaders[] = {
        {"Arabic", "AR_setup"}, {"Simplified_Chinese", "CN_setup"}, {"English", "EN_setup"},
        {"Japanese", "JP_setup"}, {"Russian", "RU_setup"}, {"Turkish", "TK_setup"}};
    for (const auto& [language, reader] : kReaders) {
      if (language != run_.medium.language) continue;
      run_.services.start(run_.medium.LanguageFolder() / install::kAdobeFolder / reader, {});
      return;
    }
    Message(d, u"IDC_Dcl", u"IDC_NoAdobe");
  }
};

class HintDialog : public Page {
 public:
  HintDialog(Run& run, HintKind kind) : Page(run), kind_(kind) {}
  // The text depends on the kind of hint that OpenUninstallHint returned.
  void Init(Dialog& d) override { d.SetText(kHintText, run_.Texts()(HintTextKey(kind_))); }
  void OnNotify(Dialog& d, const Notification& n) override {
    if (n.event != Event::Clicked) return;
    if (n.id == kHintOk) {
      // OK restarts the machine when a restart is pending and otherwise starts the uninstaller.
      // Either way, as with Exit, setup then ends with code 1.
      if (RestartPending()) {
        run_.services.restart();
      } else {
        StartUninstaller();
      }
      d.EndDialog(kEnd);
    } else if (n.id == kHintExit || n.id == dialog::IDCANCEL) {
      d.EndDialog(kEnd);
    }
  }

 private:
  HintKind kind_;
};

intptr_t ShowPage(const dialog::DialogLayout& layout, std::unique_ptr<DialogLogic> logic) {
  const intptr_t result = dialog::RunDialog(layout, std::move(logic));
  // A button result such as IDOK or IDCANCEL, from a dialog closed by its window, is below kExit
  // and becomes kExit.
  return result >= kExit ? result : kExit;
}

// After the worker: the printer on USB, directly or through the USB connection page.
intptr_t CompletePrinter(Run& run) {
  // If the driver INF is missing from the medium, the message shows the file name followed by the
  // NOT_EXIST_MSG text, and setup ends with 1 without rollback.
  if (!fs::exists(run.medium.InfFile())) {
    dialog::ShowMessageBox({u"", Utf8ToUtf16(std::string(install::kMarvo.infFile)) + run.Texts()(u"NOT_EXIST_MSG")});
    return kEnd;
  }
  const auto port = DetectUsbPort();
  // With no port yet, the USB page asks the user to connect the printer.
  if (!port) return kToUsb;
  CreateUsbPrinter(*port);
  const auto printer = PrinterOfDriver();
  // If the printer did not appear, setup ends with 1, with no message and no rollback.
  if (!printer || !PrinterExists(*printer)) return kEnd;
  FinishPrinter(run, *port);
  return kToCompletion;
}

intptr_t Install(Run& run) {
  switch (CheckPreviousInstallation()) {
    // A repair skips the worker and the printer steps and goes straight to completion.
    case Previous::Repair: Repair(run.medium); return kToCompletion;
    case Previous::Hint: {
      const HintKind kind = OpenUninstallHint(run.medium);
      // The hint dialog's result is not used; setup ends after it.
      ShowPage(HintLayout(), std::make_unique<HintDialog>(run, kind));
      return kEnd;
    }
    case Previous::Fresh: break;
  }
  Outcome outcome;
  // The Outcome lives in this frame so the page can write it and this function can read it after
  // the dialog returns.
  auto logic = std::make_unique<ProgressPage>(run, outcome);
  // RunDialog is called directly rather than through ShowPage, so any result other than kInstalled
  // counts as failure, closing the window included.
  if (dialog::RunDialog(ProgressLayout(), std::move(logic)) != kInstalled) {
    // On failure, the worker's message is shown if it left one.
    if (outcome.message) dialog::ShowMessageBox(*outcome.message);
    return kInstallFailed;
  }
  return CompletePrinter(run);
}

}  // namespace

int RunWizard(Medium medium, const WizardServices& services) {
  // This stays fixed for the whole run and records whether the process was started for a
  // right-to-left language; Choose compares against it.
  const bool rightToLeft = languages::IsRightToLeft(medium.language);
  Run run{std::move(medium), services, {}, rightToLeft};
  // Every run begins on the type page.
  intptr_t step = kToType;
  while (true) {
    switch (step) {
      case kToType: step = ShowPage(TypeLayout(), std::make_unique<TypePage>(run)); break;
      case kToLanguage: step = ShowPage(LanguageLayout(), std::make_unique<LanguagePage>(run)); break;
      case kToDocuments: step = ShowPage(DocumentsLayout(), std::make_unique<DocumentsPage>(run)); break;
      case kToAgreement: step = ShowPage(AgreementLayout(), std::make_unique<AgreementPage>(run)); break;
      case kToInstall: step = Install(run); break;
      case kToUsb: step = ShowPage(UsbLayout(), std::make_unique<UsbPage>(run)); break;
      case kToCompletion: step = ShowPage(CompletionLayout(), std::make_unique<CompletionPage>(run)); break;
      // A failure undoes the installation before returning 1.
      case kInstallFailed:
        Rollback(run.medium);
        return 1;
      case kEnd: return 1;
      // kExit, and any value that no case names, returns 0.
      default: return 0;
    }
  }
}

}  // namespace marvo::setup
