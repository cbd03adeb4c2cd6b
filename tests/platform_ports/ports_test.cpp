// The port monitor stand-in: targets, the port table, and the file, TCP and USB back ends.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "base/last_error.h"
#include "platform/ports/port_monitor.h"
#include "platform/ports/port_table.h"
#include "platform/ports/port_target.h"
#include "platform/ports/stream_io.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

using ports::PortTarget;
using Bytes = std::vector<uint8_t>;

TEST(PortTarget, ParsesEachKindAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    PortTarget::Kind kind;
    const char* pathOrHost;
    uint16_t port;
  };
  const Case cases[] = {
      {"file:/tmp/out.prn", true, PortTarget::Kind::File, "/tmp/out.prn", 0},
      {"socket://printer.local", true, PortTarget::Kind::Socket, "printer.local", 9100},
      {"socket://10.0.0.5:9101", true, PortTarget::Kind::Socket, "10.0.0.5", 9101},
      {"socket://[::1]:9100", true, PortTarget::Kind::Socket, "::1", 9100},
      {"usb:/dev/usb/lp0", true, PortTarget::Kind::Usb, "/dev/usb/lp0", 0},
      {"sim:/run/marvo/printer.sock", true, PortTarget::Kind::SimUnix, "/run/marvo/printer.sock", 0},
      {"sim://127.0.0.1:9200", true, PortTarget::Kind::SimTcp, "127.0.0.1", 9200},
      {"sim://127.0.0.1", false, {}, "", 0},
      {"socket://host:0", false, {}, "", 0},
      {"socket://host:70000", false, {}, "", 0},
      {"socket://:9100", false, {}, "", 0},
      {"file:", false, {}, "", 0},
      {"lpd://host/queue", false, {}, "", 0},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto t = ports::ParsePortTarget(c.text, &error);
    ASSERT_EQ(t.has_value(), c.ok) << c.text;
    if (!t) {
      // Every refused text also fills the error string.
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(t->kind, c.kind) << c.text;
    // Which field is compared depends on the kind: the host for the two TCP kinds and the path for
    // the others.
    EXPECT_EQ(t->kind == PortTarget::Kind::Socket || t->kind == PortTarget::Kind::SimTcp ? t->host : t->path,
              c.pathOrHost)
        << c.text;
    EXPECT_EQ(t->port, c.port) << c.text;
  }
}

class Ports : public RootTest {
 protected:
  // The monitor's table of functions, through which every port call here is made.
  const MONITOR& pm = ports::PortMonitor();
  // Level-1 document info with datatype RAW, given to each StartDocPort.
  DOC_INFO_1W doc{u"Doc", nullptr, u"RAW"};

  void* Open(const char16_t* name) {
    void* port = nullptr;
    // On failure the last error is printed, and the returned port stays null.
    EXPECT_TRUE(pm.pfnOpenPort(name, &port)) << GetLastError();
    return port;
  }
  bool Write(void* port, const Bytes& data) {
    uint32_t written = 0;
    // A write counts as done only when every byte was taken.
    return pm.pfnWritePort(port, data.data(), static_cast<uint32_t>(data.size()), &written) && written == data.size();
  }
};

TEST_F(Ports, TheTableBindsNamesWithoutCase) {
  // The target is stored under the port name, and lookups ignore case.
  ASSERT_TRUE(ports::SetPortTarget(u"USB001", "sim:/tmp/p.sock"));
  EXPECT_EQ(ports::PortTargetText(u"usb001"), "sim:/tmp/p.sock");
  // A target that does not parse is not stored, so USB002 stays unbound.
  EXPECT_FALSE(ports::SetPortTarget(u"USB002", "nonsense"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(ports::PortTargetText(u"USB002"));

  void* port = nullptr;
  // Opening a port that has no target fails with ERROR_UNKNOWN_PORT. After the delete below,
  // USB001 fails the same way.
  EXPECT_FALSE(pm.pfnOpenPort(u"LPT9:", &port));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PORT);
  ASSERT_TRUE(ports::DeletePortTarget(u"usb001"));
  EXPECT_FALSE(pm.pfnOpenPort(u"USB001", &port));
}

TEST_F(Ports, AFilePortAppendsEachDocumentAndHasNoBackChannel) {
  const auto file = root_.Path() / "out.prn";
  ASSERT_TRUE(ports::SetPortTarget(u"FILE:", "file:" + file.string()));
  void* port = Open(u"FILE:");
  // Two documents are written in turn, and the file ends up holding both in order, so each
  // document is appended to what is there.
  for (const Bytes& job : {Bytes{1, 2, 3}, Bytes{4, 5}}) {
    ASSERT_TRUE(pm.pfnStartDocPort(port, u"P", 1, 1, &doc));
    ASSERT_TRUE(Write(port, job));
    ASSERT_TRUE(pm.pfnEndDocPort(port));
  }
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), (Bytes{1, 2, 3, 4, 5}));

  uint8_t buffer[64];
  uint32_t count = 0;
  // A file port cannot be read from and refuses device queries.
  EXPECT_FALSE(pm.pfnReadPort(port, buffer, sizeof(buffer), &count));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_FALSE(pm.pfnGetPrinterDataFromPort(port, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0, buffer,
                                            sizeof(buffer), &count));
  // Only level-1 document info is taken.
  EXPECT_FALSE(pm.pfnStartDocPort(port, u"P", 1, 2, &doc));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
  EXPECT_TRUE(pm.pfnClosePort(port));
}

// A printer on TCP that keeps what it receives and answers with `reply` once it has `expect` bytes.
struct TcpPrinter {
  ports::Fd listener;
  uint16_t port = 0;
  Bytes received;
  std::thread thread;

  TcpPrinter(size_t expect, Bytes reply) {
    // The listener binds loopback port 0 so the system picks a free port, which getsockname then
    // reads back.
    listener.Reset(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    bind(listener.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    listen(listener.Get(), 1);
    getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    // Accepts one client and reads until at least expect bytes have come. It then writes the reply
    // and keeps the connection open until the host hangs up or the 5000 ms wait runs out.
    thread = std::thread([this, expect, reply] {
      ports::Fd client(accept(listener.Get(), nullptr, nullptr));
      uint8_t buffer[256];
      size_t got = 0;
      while (received.size() < expect &&
             ports::ReadSome(client.Get(), buffer, 5000, &got) == ERROR_SUCCESS) {
        received.insert(received.end(), buffer, buffer + got);
      }
      size_t written = 0;
      ports::WriteAll(client.Get(), reply, 5000, &written);
      ports::ReadSome(client.Get(), buffer, 5000, &got);  // until the host hangs up
    });
  }
  // The test closes its port first, which ends the thread's last read before this join.
  ~TcpPrinter() { thread.join(); }
};

TEST_F(Ports, ASocketPortSendsTheJobAndReadsTheStatusBack) {
  TcpPrinter printer(4, {0x7F, 0x40, 0x83, 0x00});
  ASSERT_TRUE(ports::SetPortTarget(u"IP_127.0.0.1", "socket://127.0.0.1:" + std::to_string(printer.port)));
  void* port = Open(u"IP_127.0.0.1");
  // In Win32 field order, both the read total and the write total are limited to 2000 ms.
  const COMMTIMEOUTS timeouts{0, 0, 2000, 0, 2000};
  ASSERT_TRUE(pm.pfnSetPortTimeOuts(port, &timeouts, 0));
  ASSERT_TRUE(pm.pfnStartDocPort(port, u"P", 1, 1, &doc));
  ASSERT_TRUE(Write(port, {0x0B, 0x04, 0x40, 0xB1}));
  uint8_t record[64];
  uint32_t count = 0;
  // The read returns the printer's reply, which the printer sends only after it has all four job
  // bytes.
  ASSERT_TRUE(pm.pfnReadPort(port, record, sizeof(record), &count));
  EXPECT_EQ(Bytes(record, record + count), (Bytes{0x7F, 0x40, 0x83, 0x00}));
  EXPECT_EQ(printer.received, (Bytes{0x0B, 0x04, 0x40, 0xB1}));

  // The printer sends nothing more, so a 50 ms read timeout makes the read fail with
  // ERROR_TIMEOUT.
  const COMMTIMEOUTS quick{0, 0, 50, 0, 2000};
  ASSERT_TRUE(pm.pfnSetPortTimeOuts(port, &quick, 0));
  EXPECT_FALSE(pm.pfnReadPort(port, record, sizeof(record), &count));
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_TRUE(pm.pfnEndDocPort(port));
  EXPECT_TRUE(pm.pfnClosePort(port));
}

TEST_F(Ports, APrinterThatIsNotThereFailsTheDocument) {
  // The socket is bound but never listens, so connecting to its port is refused.
  ports::Fd unused(socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  bind(unused.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  getsockname(unused.Get(), reinterpret_cast<sockaddr*>(&addr), &len);  // bound, not listening: refused
  ASSERT_TRUE(ports::SetPortTarget(u"IP_X", "socket://127.0.0.1:" + std::to_string(ntohs(addr.sin_port))));
  // Neither the USB file nor the sim socket exists. All three ports open, and each fails only at
  // StartDocPort.
  ASSERT_TRUE(ports::SetPortTarget(u"USB009", "usb:" + (root_.Path() / "lp9").string()));
  ASSERT_TRUE(ports::SetPortTarget(u"SIM", "sim:" + (root_.Path() / "none.sock").string()));
  for (const char16_t* name : {u"IP_X", u"USB009", u"SIM"}) {
    void* port = Open(name);
    EXPECT_FALSE(pm.pfnStartDocPort(port, u"P", 1, 1, &doc));
    // Each kind reports a missing device with the same code.
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_TRUE(pm.pfnClosePort(port));
  }
}

TEST_F(Ports, AUsbPortOnADeviceThatIsNoPrinterRefusesQueries) {
  // /dev/null opens and takes data like a printer would, but knows none of usblp's requests; real
  // USB printers are not available to the tests.
  ASSERT_TRUE(ports::SetPortTarget(u"USB001", "usb:/dev/null"));
  void* port = Open(u"USB001");
  ASSERT_TRUE(pm.pfnStartDocPort(port, u"P", 1, 1, &doc));
  EXPECT_TRUE(Write(port, {1, 2, 3}));
  uint8_t out[64];
  uint32_t count = 0;
  // /dev/null refuses the device-ID query.
  EXPECT_FALSE(pm.pfnGetPrinterDataFromPort(port, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0, out, 64, &count));
  const uint8_t request[] = {0, 0, 0};
  EXPECT_FALSE(pm.pfnGetPrinterDataFromPort(port, IOCTL_USBPRINT_VENDOR_GET_COMMAND, nullptr, request, 3, out, 64,
                                            &count));
  // With only two of the three input bytes, the request is refused as an invalid parameter.
  EXPECT_FALSE(pm.pfnGetPrinterDataFromPort(port, IOCTL_USBPRINT_VENDOR_GET_COMMAND, nullptr, request, 2, out, 64,
                                            &count));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << "a vendor request needs its three input bytes";
  // An unknown control code is refused as well.
  EXPECT_FALSE(pm.pfnGetPrinterDataFromPort(port, 0x1234, nullptr, nullptr, 0, out, 64, &count));
  EXPECT_TRUE(pm.pfnClosePort(port));
}

}  // namespace
}  // namespace marvo::test
