/*
 * Builds the status window's job fields from the printer queue and the exchange file's [Job
 * Information]. CurrentJob picks the job, and ReadJobFields starts from the idle fields and
 * overwrites them as far as the job and the shown status allow. The paper and cartridge helpers
 * turn the printer's numeric codes into text-table entries.
 */
#include "statusmon/model/job_fields.h"

#include <algorithm>
#include <cstdio>

#include "base/utf16.h"
#include "lm/exchange/exchange_codec.h"
#include "lm/exchange/exchange_file.h"
#include "platform/spooler/spooler.h"
#include "statusmon/model/sm_texts.h"

namespace marvo::statusmon {
namespace {

namespace ex = exchange;

// The names of the renderer's settings jobs, which print nothing of the user's.
constexpr std::u16string_view kSleepTimeJob = u"Set sleep time";
constexpr std::u16string_view kQueryStatusJob = u"Marvo Query Status";

std::u16string Exchange(ex::FileAccess& exchange, const char* key) {
  return Utf8ToUtf16(exchange.ReadText(ex::kJobInformation, key, ""));
}

// "TONERREMAIN" followed by "%"; nothing while the printer has not told it.
std::u16string Toner(ex::FileAccess& exchange) {
  const std::u16string toner = Exchange(exchange, ex::key::kTonerRemain);
  // An empty value stays empty, so no lone percent sign is shown.
  return toner.empty() ? toner : toner + u"%";
}

}  // namespace

std::optional<QueuedJob> CurrentJob(std::span<const QueuedJob> queue) {
  const auto active = std::find_if(queue.begin(), queue.end(), [](const QueuedJob& job) {
    return (job.status & (JOB_STATUS_PRINTING | JOB_STATUS_RESTART)) != 0;
  });
  if (active != queue.end()) return *active;
  if (!queue.empty()) return queue.front();
  return std::nullopt;
}

JobFields IdleJobFields(ex::FileAccess& exchange) {
  return {Text(u"TEST_PAGE_CP_NONE"), Text(u"TEST_PAGE_PT_NONE"), Text(u"TEST_PAGE_PM_NONE"),
          Text(u"TEST_PAGE_JN_NONE"), Toner(exchange), Exchange(exchange, ex::key::kCurrentPrintName)};
}

JobFields ReadJobFields(ex::FileAccess& exchange, const std::optional<QueuedJob>& job, StatusValue shown) {
  JobFields fields = IdleJobFields(exchange);
  // An empty queue or a settings job keeps every idle field, the job name included.
  if (!job || job->document == kSleepTimeJob || job->document == kQueryStatusJob) return fields;
  fields.jobName = job->document;
  shown = shown.Normalised();
  // While paused or warming up only the job name changes, and page, size and media keep reading
  // None.
  if (shown.Is(StatusValue::kPrinterState, StatusValue::kPaused) ||
      shown.Is(StatusValue::kPrinterState, StatusValue::kWarmUp))
    return fields;
  fields.page = Exchange(exchange, ex::key::kPageNumber);
  fields.paperSize = PaperSizeText(exchange.ReadInt(ex::kJobInformation, ex::key::kPaperSize, 0));
  fields.paperMedia = PaperMediaText(exchange.ReadInt(ex::kJobInformation, ex::key::kPaperType, 0));
  return fields;
}

std::u16string PaperSizeText(int code) {
  const std::u16string name = Utf8ToUtf16(ex::PaperSizeName(code));
  // Codes 128-145 map to keys 01-18 and 147-156 to 19-28: 129 gives TEST_PAGE_PT_02 (A4) and 147
  // gives TEST_PAGE_PT_19 (A6). The codec's name is the fallback for a key the table lacks.
  if (code < 128 || code > 156 || code == 146) return Text(u"TEST_PAGE_PT_DEFAULT");
  char key[24];
  std::snprintf(key, sizeof key, "TEST_PAGE_PT_%02d", code < 146 ? code - 127 : code - 128);
  return Text(Utf8ToUtf16(key), name);
}

std::u16string PaperMediaText(int code) {
  // 128-136 become digits 0-8, so 130 gives TEST_PAGE_PM_2 (Thick); every other code gives 9.
  const int digit = code >= 128 && code <= 136 ? code - 128 : 9;
  return Text(u"TEST_PAGE_PM_" + Utf8ToUtf16(std::to_string(digit)), Utf8ToUtf16(ex::PaperTypeName(code)));
}

CartridgeState CartridgeOf(uint32_t epStatus) {
  CartridgeState state;
  // Bit 3 wins over bit 2, and the low two bits index the capacities: 0x6 reads Cartridge Used and
  // 10K, and a low value of 3 gives the empty text.
  state.usage = Text((epStatus & 0x8) ? u"TEST_PAGE_EPU_1" : (epStatus & 0x4) ? u"TEST_PAGE_EPU_2" : u"TEST_PAGE_EPU_3");
  constexpr std::u16string_view kCapacity[] = {u"TEST_PAGE_EPC_3", u"TEST_PAGE_EPC_2", u"TEST_PAGE_EPC_1",
                                               u"TEST_PAGE_NONE"};
  state.capacity = Text(kCapacity[epStatus & 0x3]);
  return state;
}

}  // namespace marvo::statusmon
