/*
 * A signal handler only records which signal came; InterruptiblePort forwards each job call to the
 * port it wraps and adds that record to Cancelled(), so the driver's cancellation checks see the
 * signal. Nothing is caught until CatchInterrupts has run.
 */
#include "interrupt.h"

#include <signal.h>

namespace marvo::cli {
namespace {

// Written only by the handler and read by Interrupted(); volatile sig_atomic_t is the type a
// handler may store into. A later signal overwrites an earlier one.
volatile sig_atomic_t g_signal = 0;

void OnSignal(int signal) { g_signal = signal; }

class InterruptiblePort final : public gdi::JobPort {
 public:
  explicit InterruptiblePort(std::shared_ptr<gdi::JobPort> inner) : inner_(std::move(inner)) {}
  bool StartDoc(const std::u16string& docName, const std::u16string& output, DWORD* jobId) override {
    return inner_->StartDoc(docName, output, jobId);
  }
  bool StartPage() override { return inner_->StartPage(); }
  bool EndPage() override { return inner_->EndPage(); }
  bool EndDoc() override { return inner_->EndDoc(); }
  void AbortDoc() override { inner_->AbortDoc(); }
  // True when either a signal came or the wrapped port itself reports the job cancelled.
  bool Cancelled() override { return Interrupted() != 0 || inner_->Cancelled(); }

 private:
  std::shared_ptr<gdi::JobPort> inner_;
};

}  // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESETHAND;  // the second one is not caught
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

int Interrupted() { return g_signal; }

std::shared_ptr<gdi::JobPort> InterruptibleJobPort(std::shared_ptr<gdi::JobPort> inner) {
  return std::make_shared<InterruptiblePort>(std::move(inner));
}

}  // namespace marvo::cli
