/*
 * Builds the shared UiState, then asks the host, through the context's callback, to add each page
 * of the document or device sheet. Each page raises the context's page count when created and
 * lowers it when released. The drop to zero applies pending changes and frees the state. When a
 * page is refused, the pages already added are deleted and 0 is returned with the last error set.
 */
#include "ui/sheets/prop_sheets.h"

#include <memory>
#include <new>
#include <span>
#include <vector>

#include "base/last_error.h"
#include "common/install_layout.h"
#include "platform/dialog/front_end.h"
#include "ui/basic/basic_page.h"
#include "ui/device/device_page.h"
#include "ui/layout/layout_page.h"
#include "ui/module.h"
#include "ui/paper/paper_page.h"
#include "ui/sheets/help.h"
#include "ui/stamp/stamp_page.h"
#include "ui/sheets/ui_state.h"
#include "ui/ui_text.h"

namespace marvo::ui {
namespace {

// One row of a sheet: the text key of the page title, the layout getter and the factory of the
// page logic.
struct PageEntry {
  std::u16string_view titleKey;
  const dialog::DialogLayout& (*layout)();
  std::unique_ptr<dialog::PageLogic> (*create)(SheetContext&);
};

// The document pages in their order.
const PageEntry kDocumentPages[] = {
    {u"BASIC_CAPTION", &BasicLayout, &CreateBasicPage},
    {u"PAPER_CAPTION", &PaperLayout, &CreatePaperPage},
    {u"LAYOUT_CAPTION", &LayoutLayout, &CreateLayoutPage},
    {u"STAMP_CAPTION", &StampLayout, &CreateStampPage},
};
// The device sheet's one page.
const PageEntry kDevicePages[] = {
    {u"DEVICE_CAPTION", &DeviceLayout, &CreateDevicePage},
};

void Tell(std::u16string_view caption, std::u16string_view text) {
  dialog::ShowMessageBox({std::u16string(caption), std::u16string(text), dialog::Buttons::Ok, dialog::Icon::Error});
}

// The last page released: the state goes, after one more apply when OK (or Apply) left changes.
void PageReleased(SheetContext& context) {
  // Only the release that brings the count to zero does the final apply and frees the state, so
  // the pages released earlier still find it.
  if (--context.pageRefs > 0) return;
  // OK only records kOkPressed, so its apply happens here. Apply leaves kApplyPressed set, so it
  // is applied once more here. A reset leaves kNothingToApply, and nothing is applied.
  if (context.changed != kNothingToApply) context.applyChanges(&context);
  delete static_cast<UiState*>(context.uiState);
  context.uiState = nullptr;
}

}  // namespace

int32_t PropSheets(SheetContext& context) {
  // The device flag picks the one-page device sheet; any other mode gets the four document pages.
  const std::span<const PageEntry> pages =
      (context.mode & kSheetDevice) ? std::span<const PageEntry>(kDevicePages) : std::span<const PageEntry>(kDocumentPages);
  if (pages.empty()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  // Nothing has been made yet, so a failed load can return at once.
  auto marvorc = install::LoadMarvorc();
  if (!marvorc) return 0;
  auto ask = [](const dialog::MessageBoxSpec& box) { return dialog::ShowMessageBox(box); };
  // nothrow new turns a failed allocation into ERROR_NOT_ENOUGH_MEMORY instead of an exception.
  auto state = std::unique_ptr<UiState>(new (std::nothrow) UiState(
      std::move(*marvorc), NamedSettings(NamedSettingsStore(context.printer, &Tell), ask)));
  if (!state) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  state->module = ModuleHandle();
  state->help = LocateHelp();
  // A failed Prepare is reported as a cancel. The state is still held by the unique_ptr, so this
  // return frees it.
  if (!state->names.Prepare(context.record, IsMetricLocale())) {
    SetLastError(ERROR_CANCELLED);
    return 0;
  }
  // From here the context owns the state, and the page count frees it. The count starts at zero
  // because no page has been created yet.
  context.uiState = state.release();
  context.pageRefs = 0;

  std::vector<uintptr_t> added;
  for (const PageEntry& page : pages) {
    dialog::PageSpec desc;
    desc.title = UiText(page.titleKey);
    desc.layout = &page.layout();
    // The factory is copied into the lambda because `page` refers to the loop's current row.
    // `context` is captured by reference, so it must outlive every page.
    desc.create = [&context, create = page.create] { return create(context); };
    // Created raises the count; every other event is taken as a release.
    desc.callback = [&context](dialog::PageEvent event) {
      if (event == dialog::PageEvent::Created) {
        ++context.pageRefs;
      } else {
        PageReleased(context);
      }
    };
    desc.hasHelp = true;
    // The host returns the new page's id, or 0 when it refuses the page.
    const intptr_t id = context.pfnComPropSheet(context.hComPropSheet, dialog::kServiceAddPage,
                                                reinterpret_cast<intptr_t>(&desc), 0);
    if (id != 0) {
      added.push_back(static_cast<uintptr_t>(id));
      continue;
    }
    // The host refused a page: take back the pages added so far (the last one frees the state).
    for (uintptr_t page : added) {
      context.pfnComPropSheet(context.hComPropSheet, dialog::kServiceDeletePage, static_cast<intptr_t>(page), 0);
    }
    // With no page added, no release will ever come, so the state is freed here.
    if (added.empty()) {
      delete static_cast<UiState*>(context.uiState);
      context.uiState = nullptr;
    }
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  return 1;
}

}  // namespace marvo::ui
