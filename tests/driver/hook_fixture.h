#pragma once
// The drawing hooks on a real band surface: a device state enabled from a settings record, an
// engine device that half-tones with the device's own screen and realizes brushes through the
// library's hook, and the device surface the engine hands to the hooks.
#include <gtest/gtest.h>

#include "driver/ddi_hooks.h"
#include "driver/surface_setup.h"
#include "driver/watermark.h"
#include "job_fixture.h"
#include "platform/gdi/engine.h"

namespace marvo::test {

class HookTest : public JobTest {
 protected:
  void Open(const PrintSettings& record, uint64_t budget = 1 << 22) {
    Close();
    GDIINFO caps{};
    state_ = Enable(record, printer_, budget, &caps);
    hdev_ = gdi::CreateDevice();
    gdi::SetDeviceCaps(hdev_, caps);
    gdi::SetDeviceDriver(hdev_, state_.get(), &driver::hooks::RealizeBrush);
    state_->engineDevice = hdev_;
    driver::SetUpWatermarks(*state_, caps);
    const HSURF surface = driver::EnableBandSurface(*state_, budget);
    ASSERT_NE(surface, nullptr);
    device_ = EngLockSurface(surface);
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override { Close(); }
  void Close() {
    if (device_) EngUnlockSurface(device_);
    if (state_) driver::DisableBandSurface(*state_);
    if (hdev_) gdi::DeleteDevice(hdev_);
    device_ = nullptr;
    state_.reset();
    printer_ = RecordingPrinter{};
    hdev_ = nullptr;
  }

  driver::DeviceState& State() { return *state_; }
  RecordingPrinter& Printer() { return printer_; }
  SURFOBJ* Device() { return device_; }
  // Whether band pixel (x, y) is black.
  bool Black(LONG x, LONG y) const {
    return !((state_->bandBuffer[size_t(y) * state_->stripeBytes + x / 8] >> (7 - x % 8)) & 1);
  }
  uint64_t BlackIn(const RECTL& r) const {
    uint64_t black = 0;
    for (LONG y = r.top; y < r.bottom; ++y) {
      for (LONG x = r.left; x < r.right; ++x) black += Black(x, y);
    }
    return black;
  }

 private:
  RecordingPrinter printer_;
  std::unique_ptr<driver::DeviceState> state_;
  HDEV hdev_ = nullptr;
  SURFOBJ* device_ = nullptr;
};

}  // namespace marvo::test
