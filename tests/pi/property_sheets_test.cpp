// The property-sheet entry points: size queries, the path without a dialog, what OK, Apply and
// Cancel leave in the caller's output record, and the sheet context.
#include "pi/property_sheets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/device_options.h"
#include "common/test_printer.h"
#include "platform/spooler/identity.h"
#include "support/driving_front_end.h"

namespace marvo::pi {
namespace {

// Control number of the copies edit that the scripted sheets type into.
constexpr int kCopies = 110;

// Each test starts from the printer fixture with InstallMarvorc already run. It owns a scripted
// front end whose drive callback plays the user while a sheet is open.
class PropertySheets : public test::PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    InstallMarvorc();
  }
  // Builds a full defaults record for test::kDriver with only the copy count changed. It is
  // returned as raw bytes, the form the entry points take.
  static std::vector<uint8_t> Record(int16_t copies) {
    PrintSettings r;
    InitDefaults(r, test::kDriver);
    r.dm.dmCopies = copies;
    const auto bytes = BytesOf(r);
    return {bytes.begin(), bytes.end()};
  }
  // Copies kRecordSize bytes into a PrintSettings to read the count back, so the vector must hold
  // at least that many bytes.
  static int16_t CopiesIn(const std::vector<uint8_t>& record) {
    PrintSettings r;
    std::memcpy(&r, record.data(), kRecordSize);
    return r.dm.dmCopies;
  }
  // A null in pointer is passed when no input record is given, so the call has no caller record to
  // merge.
  int32_t Open(std::vector<uint8_t>& out, const std::vector<uint8_t>* in, uint32_t mode) {
    return DocumentProperties(nullptr, Printer(), test::kTestPrinter, out.data(), in ? in->data() : nullptr, mode);
  }
  test::DrivingFrontEnd front;
  // Starts as kRecordSize zero bytes, so a test can tell whether any call wrote into it.
  std::vector<uint8_t> output = std::vector<uint8_t>(kRecordSize, 0);
};

// 1208 is the reported record size. Mode 0, or a null output, returns it without writing, even
// when DM_PROMPT is set.
TEST_F(PropertySheets, ModeZeroOrNoOutputIsASizeQueryThatTouchesNothing) {
  EXPECT_EQ(Open(output, nullptr, 0), 1208);
  EXPECT_EQ(DocumentProperties(nullptr, Printer(), nullptr, nullptr, nullptr, DM_COPY | DM_PROMPT), 1208);
  EXPECT_EQ(AdvancedDocumentProperties(nullptr, Printer(), nullptr, nullptr, nullptr), 1208);
  EXPECT_EQ(output, std::vector<uint8_t>(kRecordSize, 0));
}

// DM_COPY without DM_PROMPT opens no sheet: the input's 7 copies reach the output and the call
// answers IDOK_ANSWER.
TEST_F(PropertySheets, WithoutADialogTheMergedRecordIsCopiedOut) {
  const auto in = Record(7);
  EXPECT_EQ(Open(output, &in, DM_COPY), IDOK_ANSWER);
  EXPECT_EQ(CopiesIn(output), 7);
}

// Apply writes 12 into the output, and Cancel drops the later 40. The call still answers
// IDOK_ANSWER.
TEST_F(PropertySheets, ApplyThenCancelLeavesTheAppliedSettings) {
  front.drive = [](dialog::PropertySheet& sheet) {
    sheet.ActiveDialog().UserType(kCopies, u"12");
    sheet.Apply();
    sheet.ActiveDialog().UserType(kCopies, u"40");
    sheet.Cancel();
  };
  const auto in = Record(3);
  EXPECT_EQ(Open(output, &in, DM_COPY | DM_PROMPT), IDOK_ANSWER);
  EXPECT_EQ(CopiesIn(output), 12);
}

// Cancelling with nothing applied answers IDCANCEL_ANSWER and leaves the zeroed output unchanged.
TEST_F(PropertySheets, CancelAloneWritesNothing) {
  front.drive = [](dialog::PropertySheet& sheet) {
    sheet.ActiveDialog().UserType(kCopies, u"12");
    sheet.Cancel();
  };
  EXPECT_EQ(Open(output, nullptr, DM_COPY | DM_PROMPT), IDCANCEL_ANSWER);
  EXPECT_EQ(output, std::vector<uint8_t>(kRecordSize, 0));
}

TEST_F(PropertySheets, OkWritesTheOutputAsTheLastPageGoes) {
  front.drive = [](dialog::PropertySheet& sheet) {
    sheet.ActiveDialog().UserType(kCopies, u"5");
    sheet.Ok();
  };
  EXPECT_EQ(Open(output, nullptr, DM_COPY | DM_PROMPT), IDOK_ANSWER);
  EXPECT_EQ(CopiesIn(output), 5);
}

// DM_NOPERMISSION still shows the pages, which sets shown, but neither Apply nor Ok writes to the
// output.
TEST_F(PropertySheets, WithoutPermissionThePagesOpenButNeverWrite) {
  bool shown = false;
  front.drive = [&](dialog::PropertySheet& sheet) {
    shown = true;
    sheet.ActiveDialog().UserType(kCopies, u"5");
    sheet.Apply();
    sheet.Ok();
  };
  Open(output, nullptr, DM_COPY | DM_PROMPT | DM_NOPERMISSION);
  EXPECT_TRUE(shown);
  EXPECT_EQ(output, std::vector<uint8_t>(kRecordSize, 0));
}

TEST_F(PropertySheets, TheContextHoldsTheMergedRecordAndChecksItself) {
  spooler::PrinterInfo2 info = *spooler::GetPrinterInfo2(Printer());
  info.devMode = Record(9);  // the printer's stored default
  ASSERT_TRUE(spooler::SetPrinterInfo2(Printer(), info));
  // With no input record, the context takes the printer's stored default, so its copy count is 9.
  SheetContext* context = BuildContext(Printer(), nullptr);
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(IsValidContext(context));
  EXPECT_EQ(context->record.dm.dmCopies, 9);
  EXPECT_EQ(context->settings, &context->record);
  EXPECT_EQ(context->reserved, 500u);

  // With selfCheck cleared, IsValidContext fails. UI_PropSheets then answers 0, and a destroy
  // notice answers -1. Restoring it lets DestroyContext free the context.
  context->selfCheck = nullptr;  // damaged: refused everywhere
  EXPECT_EQ(UI_PropSheets(context), 0);
  dialog::SheetInfo info2{dialog::kSheetDestroy, nullptr, nullptr, 0, reinterpret_cast<uintptr_t>(context), 0};
  EXPECT_EQ(DocumentPropertySheets(&info2, 0), -1);
  context->selfCheck = context;
  DestroyContext(context);
  EXPECT_EQ(BuildContext(nullptr, nullptr), nullptr);  // no printer information: no context
}

TEST_F(PropertySheets, DeviceApplySavesTheOptionsOnlyWithPermission) {
  // Runs once without and once with kSheetWriteBack. ApplyChanges answers 1 both times, but only
  // the permitted run stores the option.
  for (bool permitted : {false, true}) {
    SheetContext* context = BuildContext(Printer(), nullptr);
    ASSERT_NE(context, nullptr);
    context->mode = kSheetDevice | (permitted ? kSheetWriteBack : 0);
    context->record.priv.deviceOptions[4].value = 4;  // thirty minutes
    EXPECT_EQ(ApplyChanges(context), 1);
    DestroyContext(context);
    PrintSettings stored;
    // Starts from defaults under an empty driver name, so the reloaded value comes only from what
    // LoadDeviceOptions finds saved for the printer.
    InitDefaults(stored, u"");
    LoadDeviceOptions(Printer(), stored);
    EXPECT_EQ(stored.priv.deviceOptions[4].value, permitted ? 4 : kDefaultSleepTimeCode) << permitted;
  }
}

TEST_F(PropertySheets, DeviceSheetsShowTheDevicePage) {
  front.drive = [](dialog::PropertySheet& sheet) {
    ASSERT_EQ(sheet.PageCount(), 1u);
    EXPECT_EQ(sheet.ActiveDialog().Id(), 511);
    sheet.Cancel();
  };
  // Starts at kSheetError so the check proves PrinterProperties wrote it. The device sheet has one
  // page, dialog 511, and cancelling answers 0.
  intptr_t shown = dialog::kSheetError;
  EXPECT_EQ(PrinterProperties(nullptr, Printer(), &shown), 0);  // cancelled
  EXPECT_NE(shown, dialog::kSheetError);
}

}  // namespace
}  // namespace marvo::pi
