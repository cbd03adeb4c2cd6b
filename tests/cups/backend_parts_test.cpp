// The backend's parts: device URIs and the ports they bind, the printers it lists, and the
// printer's state as CUPS is told it.
#include <gtest/gtest.h>

#include <fstream>

#include "base/utf16.h"
#include "platform/ports/port_table.h"
#include "setup/registration.h"
#include "support/temp_root.h"
#include "tools/cups/device_uri.h"
#include "tools/cups/printer_state.h"

namespace marvo::cups {
namespace {

TEST(DeviceUri, NamesAPortAndItsTarget) {
  // The USBSIM002 row expects no other simulator socket to hold that number in this root's port
  // table.
  test::TempRoot root;
  struct Case {
    const char* uri;
    std::u16string_view port;
    const char* target;
  };
  for (const Case& c : std::vector<Case>{
           {"marvo://usb/dev/usb/lp0", u"USB001", "usb:/dev/usb/lp0"},
           {"marvo://usb/dev/usb/lp12", u"USB013", "usb:/dev/usb/lp12"},
           {"marvo://socket/10.0.0.5", u"IP_10.0.0.5", "socket://10.0.0.5"},
           {"marvo://socket/printer.local:9101", u"IP_printer.local:9101", "socket://printer.local:9101"},
           {"marvo://sim", registration::kSimulatorPort, ""},
           {"marvo://sim/run/marvo/printer.sock", u"USBSIM002", "sim:/run/marvo/printer.sock"},
       }) {
    std::string why;
    const auto port = ParseDeviceUri(c.uri, &why);
    // An ASSERT inside the loop ends the whole test at the first URI that fails to parse, with the
    // reason in `why`.
    ASSERT_TRUE(port) << c.uri << ": " << why;
    EXPECT_EQ(port->portName, c.port) << c.uri;
    EXPECT_EQ(port->target, c.target) << c.uri;
  }
}

// A simulator on a socket of its own gets a USB port like a real printer's, numbered by the port
// table: the same socket keeps its port, another socket takes the next free one.
TEST(DeviceUri, GivesEachSimulatorSocketItsOwnUsbPort) {
  test::TempRoot root;
  // Parses a simulator URI for the socket and binds the port to its target, so the port table
  // records which socket holds which number. It returns "" when parsing fails.
  const auto portOf = [](const std::string& socket) {
    std::string why;
    const auto port = ParseDeviceUri("marvo://sim" + socket, &why);
    EXPECT_TRUE(port) << why;
    if (port) EXPECT_TRUE(ports::SetPortTarget(port->portName, port->target));
    return port ? Utf16ToUtf8(port->portName) : "";
  };
  // a.sock takes 002, b.sock takes 003, and a.sock asked again finds its own port rather than a
  // new one.
  EXPECT_EQ(portOf("/run/a.sock"), "USBSIM002");
  EXPECT_EQ(portOf("/run/b.sock"), "USBSIM003");
  EXPECT_EQ(portOf("/run/a.sock"), "USBSIM002");
  // The default simulator's port is never handed out, even unbound; a freed number is taken again.
  EXPECT_FALSE(ports::PortTargetText(registration::kSimulatorPort));
  ASSERT_TRUE(ports::DeletePortTarget(u"USBSIM002"));
  // Once 002 is deleted, c.sock takes it rather than 004, the next number never used.
  EXPECT_EQ(portOf("/run/c.sock"), "USBSIM002");
}

// The cases cover a non-lp device path, a non-numeric lp node, a path climbing out of /dev/usb, an
// empty host, port 0, a path after the host, a simulator path with "..", another scheme and a bare
// scheme.
TEST(DeviceUri, RefusesWhatNamesNoPrinterOrAnotherFile) {
  for (const char* uri : {"marvo://usb/etc/passwd", "marvo://usb/dev/usb/lpx", "marvo://usb/dev/usb/lp0/../../sda",
                          "marvo://socket/", "marvo://socket/host:0", "marvo://socket/host/path",
                          "marvo://sim/tmp/../etc/x", "ipp://printer/ipp", "marvo:"}) {
    std::string why;
    EXPECT_FALSE(ParseDeviceUri(uri, &why)) << uri;
    // The reason must quote the refused URI itself.
    EXPECT_NE(why.find(uri), std::string::npos) << why;
  }
}

// Only nodes whose IEEE 1284 ID names Olvane Marvo are listed, under either the MFG/MDL or the
// MANUFACTURER/MODEL keys. They come in node order, with the simulator always last.
TEST(FindDevices, ListsTheMarvoPrintersOnUsbThenTheSimulator) {
  test::TempRoot root;
  const auto sys = root.Path() / "sys";
  const auto printer = [&](const std::string& node, const std::string& id) {
    std::filesystem::create_directories(sys / "class/usbmisc" / node / "device");
    std::ofstream(sys / "class/usbmisc" / node / "device/ieee1284_id") << id << '\n';
  };
  printer("lp1", "MFG:Olvane;MDL:Marvo;CMD:PL;CLS:PRINTER;");
  printer("lp0", "MFG:Hewlett-Packard;MDL:LaserJet 1020;CMD:ZJS;");
  printer("lp2", "MANUFACTURER:Olvane;MODEL:Marvo;");
  const auto found = FindDevices(sys);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].uri, "marvo://usb/dev/usb/lp1");
  EXPECT_EQ(found[1].uri, "marvo://usb/dev/usb/lp2");
  EXPECT_EQ(found[2].uri, "marvo://sim");
  // The line follows CUPS's backend device listing: class, URI, make and model, info, device ID
  // and an empty location.
  EXPECT_EQ(DeviceLine(found[0]),
            "direct marvo://usb/dev/usb/lp1 \"Olvane Marvo\" \"Olvane Marvo (USB lp1)\" "
            "\"MFG:Olvane;MDL:Marvo;CMD:PL;CLS:PRINTER;\" \"\"");
  // With no sys directory at all, only the simulator is listed.
  EXPECT_EQ(FindDevices(root.Path() / "none").size(), 1u);
}

// Collects the lines PrinterState sends. Take hands them over and empties the list, so each check
// sees only the lines from the latest call.
struct StateLines {
  std::vector<std::string> lines;
  // `lines` is declared before `state`, so it exists before the callback that pushes into it.
  PrinterState state{[this](const std::string& line) { lines.push_back(line); }};
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

TEST(PrinterState, ErrorsBecomeReasonsUntilThePrinterIsBack) {
  StateLines s;
  // The shift binds tighter than |, so this is 0x800020.
  s.state.Status(32 | 0x80 << 16);  // paper out
  EXPECT_EQ(s.Take(), (std::vector<std::string>{"STATE: +media-empty-error", "INFO: Out of paper: load paper in the tray"}));
  // Only changes are reported, so a repeated status sends nothing.
  s.state.Status(32 | 0x80 << 16);  // said again: nothing new
  EXPECT_TRUE(s.Take().empty());
  // The old reason is withdrawn before the new one is raised, and then the message follows.
  s.state.Status(33 | 0x83 << 16);  // a jam instead
  EXPECT_EQ(s.Take(), (std::vector<std::string>{"STATE: -media-empty-error", "STATE: +media-jam-error",
                                                "INFO: Paper jam: remove the jammed paper"}));
  s.state.Status(0x830040);  // ready
  EXPECT_EQ(s.Take(), (std::vector<std::string>{"STATE: -media-jam-error", "INFO: Ready"}));
  s.state.Status(5 | 0x80 << 16);
  EXPECT_EQ(s.Take().front(), "STATE: +door-open-error");
  s.state.Status(0x81007E);  // no answer from the printer
  EXPECT_EQ(s.Take().at(1), "STATE: +offline-report");
  // The end of the job withdraws the offline reason.
  s.state.JobEnded();
  EXPECT_EQ(s.Take().front(), "STATE: -offline-report");
  EXPECT_FALSE(s.state.CancelledByPrinter());
}

TEST(PrinterState, WaitsForTheUserSayWhatToDoAndEndWithTheStatusGivenBack) {
  StateLines s;
  // A wait raises media-needed-error and tells the user to run marvo continue.
  s.state.Status(125);  // turn-over
  auto lines = s.Take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "STATE: +media-needed-error");
  EXPECT_NE(lines[1].find("marvo continue"), std::string::npos) << lines[1];
  // After the wait the status given back (0 here) clears the wait's reason.
  s.state.Status(0);  // the continue gives back the status before the wait: none yet
  EXPECT_EQ(s.Take().front(), "STATE: -media-needed-error");
  s.state.Status(35 | 0x80 << 16);  // paper mismatch, continuable
  lines = s.Take();
  EXPECT_EQ(lines[0], "STATE: +media-needed-error");
  EXPECT_NE(lines[1].find("Paper mismatch"), std::string::npos) << lines[1];
}

TEST(PrinterState, TonerLevelAndWarningAndHowTheJobEnded) {
  StateLines s;
  // A warning status raises no state reason and sends no message.
  s.state.Status(7 | 0x81 << 16);  // toner low is a warning, not an error
  EXPECT_TRUE(s.Take().empty());
  // The first toner report sends the marker's fixed attributes once, then the level.
  s.state.Toner(80, false);
  EXPECT_EQ(s.Take(), (std::vector<std::string>{
                          "ATTR: marker-colors=#000000 marker-names=Toner marker-types=toner marker-low-levels=10",
                          "ATTR: marker-levels=80"}));
  // An unchanged level sends nothing.
  s.state.Toner(80, false);
  EXPECT_TRUE(s.Take().empty());
  // The low flag adds toner-low-report after the new level.
  s.state.Toner(9, true);
  EXPECT_EQ(s.Take(), (std::vector<std::string>{"ATTR: marker-levels=9", "STATE: +toner-low-report"}));
  s.state.Status(117);
  EXPECT_TRUE(s.state.CancelledByPrinter());
  s.state.Status(48);
  EXPECT_TRUE(s.state.TransferFailed());
}

}  // namespace
}  // namespace marvo::cups
