// A device context's documents through the spooler's document calls on its printer handle.
#include "platform/gdi/device_context.h"
#include "platform/spooler/spooler.h"

namespace marvo::gdi {
namespace {

// A JobPort that forwards each document and page call to the printer handle. A non-negative
// descriptor sends StartDoc through spooler::StartDocOnDescriptor instead of StartDocPrinterW.
// Nothing in this class closes the handle.
class Spooler final : public JobPort {
 public:
  Spooler(HANDLE printer, int descriptor) : printer_(printer), descriptor_(descriptor) {}

  bool StartDoc(const std::u16string& docName, const std::u16string& output, DWORD* jobId) override {
    // On the descriptor path the output name is not used.
    if (descriptor_ >= 0) {
      *jobId = spooler::StartDocOnDescriptor(printer_, docName, descriptor_);
      return *jobId != 0;
    }
    // The strings are copied because DOC_INFO_1W takes non-const pointers. An empty output name is
    // passed as null rather than as an empty file name.
    std::u16string name = docName, file = output, datatype = u"RAW";
    DOC_INFO_1W info{name.data(), file.empty() ? nullptr : file.data(), datatype.data()};
    *jobId = StartDocPrinterW(printer_, 1, reinterpret_cast<const uint8_t*>(&info));
    // A job id of 0 means the document was not started.
    return *jobId != 0;
  }
  bool StartPage() override { return StartPagePrinter(printer_); }
  bool EndPage() override { return EndPagePrinter(printer_); }
  bool EndDoc() override { return EndDocPrinter(printer_); }
  void AbortDoc() override { AbortPrinter(printer_); }
  bool Cancelled() override { return spooler::JobCancelled(printer_); }

 private:
  HANDLE printer_;
  int descriptor_;
};

}  // namespace

std::shared_ptr<JobPort> SpoolerJobPort(HANDLE printer, int descriptor) {
  return std::make_shared<Spooler>(printer, descriptor);
}

}  // namespace marvo::gdi
