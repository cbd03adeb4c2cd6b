#pragma once
// The simulator's side of the port: it accepts one host connection at a time, takes the job data
// into the stream reader (which checks the grammar and decodes each page), hands what it finds to
// the printer, and answers status reads, device ID queries and vendor requests.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ports/sim_protocol.h"
#include "platform/ports/stream_io.h"
#include "printer_model.h"
#include "tools/jobstream/stream_reader.h"

namespace marvo::sim {

class SimServer final : public jobstream::StreamListener {
 public:
  // listener: a listening socket; wakeFd: readable when a signal came (see main).
  SimServer(Printer& printer, EventLog& log, ports::Fd listener, int wakeFd);
  // Serves until a stop is asked for. signals() says what the wake-up meant: 1 stop, 2 clear fault.
  int Run(int (*takeSignal)());
  // Asked about once a second while no host is connected; when it answers false the simulator
  // stops (its socket was removed or replaced, so no host can reach it any more).
  void StopWhenUnwanted(std::function<bool()> stillWanted) { stillWanted_ = std::move(stillWanted); }

  void OnElement(const jobstream::Element& element) override;
  void OnPage(const jobstream::Page& page) override;
  void OnJobEnd(const jobstream::Job& job) override;

 private:
  void Accept();
  // False when the connection ended.
  bool ReadClient();
  void Handle(const Header& header, std::span<const uint8_t> payload);
  void HostData(std::span<const uint8_t> data);
  void Reply(uint8_t type, uint32_t id, std::span<const uint8_t> payload);
  void EndConnection();
  void NewReader();

  Printer& printer_;
  EventLog& log_;
  ports::Fd listener_;
  int wakeFd_;
  ports::Fd client_;
  std::vector<uint8_t> inbox_;
  std::unique_ptr<jobstream::StreamReader> reader_;
  bool errorLogged_ = false;
  bool aborting_ = false;  // after a host cancel, until the abort's PJL end
  std::function<bool()> stillWanted_;
};

}  // namespace marvo::sim
