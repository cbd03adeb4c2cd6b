// marvo devices and marvo printer add|remove: the devices found are the ones a printer can be
// added on, a printer added on one prints there, and nothing is half done when adding fails.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

#include "platform/ports/port_table.h"
#include "support/run_program.h"
#include "support/temp_root.h"

namespace marvo::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A sysfs tree with one usblp printer, lp0, of the given ids, as the usblp driver shows it.
class FakeSysfs {
 public:
  // Builds root/sys/devices/pci0000:00/usb1/1-1 holding the idVendor, idProduct and serial files
  // and an interface directory 1-1:1.0. It then links class/usbmisc/lp0/device to that interface,
  // so whoever resolves lp0 finds the ids one level above the link's target. Last, it points
  // MARVO_SYSFS_ROOT at the tree, replacing any value already there.
  FakeSysfs(const fs::path& root, const std::string& vid, const std::string& pid, const std::string& serial)
      : root_(root / "sys") {
    const fs::path device = root_ / "devices/pci0000:00/usb1/1-1";
    fs::create_directories(device / "1-1:1.0");
    // Each value ends in a newline, as sysfs attribute files do; the listing still reports vendor
    // 0x2E1A for "2e1a", so the newline is not part of the parsed id.
    std::ofstream(device / "idVendor") << vid << '\n';
    std::ofstream(device / "idProduct") << pid << '\n';
    std::ofstream(device / "serial") << serial << '\n';
    fs::create_directories(root_ / "class/usbmisc/lp0");
    fs::create_directory_symlink(device / "1-1:1.0", root_ / "class/usbmisc/lp0/device");
    setenv("MARVO_SYSFS_ROOT", root_.c_str(), 1);
  }
  // Unsetting the variable keeps later tests in the process from reading this fake tree after the
  // temp root is gone.
  ~FakeSysfs() { unsetenv("MARVO_SYSFS_ROOT"); }

 private:
  fs::path root_;
};

class PrinterAdminTest : public RootTest {
 protected:
  // Each helper runs the tool as its own process and parses its stdout as JSON; output that is not
  // JSON makes json::parse throw, which fails the test.
  json Printers() { return json::parse(RunProgram("marvo", {"printers", "--json"}).out); }
  json Devices() { return json::parse(RunProgram("marvo", {"devices", "--json"}).out); }
};

TEST_F(PrinterAdminTest, DevicesListsTheUsbPrintersWithTheirIdsThenTheSimulator) {
  const FakeSysfs sys(root_.Path(), "2e1a", "2363", "C5J0042");
  const json devices = Devices();
  // Exactly two entries: the fake lp0 first and the simulator after it.
  ASSERT_EQ(devices.size(), 2u) << devices;
  EXPECT_EQ(devices[0]["device"], "usb:/dev/usb/lp0");
  EXPECT_EQ(devices[0]["port"], "USB001");
  // The instance id upper-cases the sysfs ids: "2e1a" and "2363" become VID_2E1A and PID_2363,
  // followed by the serial as written.
  EXPECT_EQ(devices[0]["usb"]["instanceId"], "USB\\VID_2E1A&PID_2363\\C5J0042");
  EXPECT_EQ(devices[0]["usb"]["vendorId"], 0x2E1A);
  EXPECT_EQ(devices[0]["usb"]["serial"], "C5J0042");
  // Vendor 0x2E1A marks the device as the driver's own; the next test shows another vendor's id
  // giving false.
  EXPECT_EQ(devices[0]["usb"]["marvo"], true);
  EXPECT_EQ(devices[1]["device"], "sim");
  // The simulator has no USB details, so its usb field compares equal to null.
  EXPECT_EQ(devices[1]["usb"], nullptr);

  const auto text = RunProgram("marvo", {"devices"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  // The plain listing is tab-separated: device, instance id, description, then the printers on it,
  // which here reads "no printer" because none has been added yet.
  EXPECT_NE(text.out.find("usb:/dev/usb/lp0\tUSB\\VID_2E1A&PID_2363\\C5J0042\tan Olvane Marvo on USB\tno printer"),
            std::string::npos)
      << text.out;
}

TEST_F(PrinterAdminTest, AnotherMakersUsbPrinterIsListedAsNotAMarvo) {
  const FakeSysfs sys(root_.Path(), "04f9", "0042", "X");
  EXPECT_EQ(Devices()[0]["usb"]["marvo"], false);
}

TEST_F(PrinterAdminTest, AddedPrintersSitOnTheDevicesPortAndGoAgain) {
  const FakeSysfs sys(root_.Path(), "2e1a", "2363", "C5J0042");
  struct Case {
    std::string name, device, port, target;
  };
  // Each case gives the device passed to add, the port name the printer must end on, and what the
  // port table then binds that port to. For the simulator port the table yields no text, or an
  // empty one, which value_or turns into "".
  const Case cases[] = {
      {"Office", "usb:/dev/usb/lp0", "USB001", "usb:/dev/usb/lp0"},
      {"Network", "socket://192.0.2.7:9100", "IP_192.0.2.7:9100", "socket://192.0.2.7:9100"},
      {"Try", "sim", "USBSIM001", ""},
  };
  for (const Case& c : cases) {
    const auto added = RunProgram("marvo", {"printer", "add", c.name, "--device", c.device});
    EXPECT_EQ(added.exitCode, 0) << c.device << ": " << added.err;
    // Port names are ASCII, so widening each char builds the UTF-16 key.
    EXPECT_EQ(ports::PortTargetText(std::u16string(c.port.begin(), c.port.end())).value_or(""), c.target) << c.device;
  }
  const json printers = Printers();
  ASSERT_EQ(printers.size(), 3u) << printers;
  for (const json& p : printers) {
    // The printer list promises no order, so each printer is matched to its case by name.
    const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const Case& c) { return c.name == p["name"]; });
    ASSERT_NE(c, std::end(cases)) << p;
    EXPECT_EQ(p["port"], c->port);
    EXPECT_EQ(p["driver"], "Olvane Marvo");
  }
  // Only "Office" went on lp0, so that device lists it alone; the network and simulator printers
  // do not appear there.
  EXPECT_EQ(Devices()[0]["printers"], json::array({"Office"}));

  for (const Case& c : cases) EXPECT_EQ(RunProgram("marvo", {"printer", "remove", c.name}).exitCode, 0) << c.name;
  EXPECT_TRUE(Printers().empty());
}


TEST_F(PrinterAdminTest, RefusalsSayWhyAndChangeNothing) {
  // Added first so the duplicate-name case has a name to collide with and the final checks can
  // show that nothing else changed; a socket device without a port number gives a port named IP_
  // followed by the host alone.
  ASSERT_EQ(RunProgram("marvo", {"printer", "add", "Office", "--device", "socket://192.0.2.7"}).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string said;
  };
  // Exit code 2 is given for a malformed or missing --device and 1 for a well-formed request
  // refused because of the existing printers or the name itself.
  const Case cases[] = {
      {{"printer", "add", "X", "--device", "lpt1"}, 2, "is not one of usb:/dev/usb/lpN"},
      {{"printer", "add", "X", "--device", "usb:/etc/passwd"}, 2, "is not usb:/dev/usb/lpN"},
      {{"printer", "add", "X", "--device", "sim:/tmp/../etc/x"}, 2, "without \"..\""},
      {{"printer", "add", "X"}, 2, "--device is required"},
      {{"printer", "add", "Office", "--device", "sim"}, 1, "a printer named \"Office\" exists already"},
      {{"printer", "add", "A,B", "--device", "socket://192.0.2.8"}, 1, "\"A,B\" cannot name a printer"},
      {{"printer", "remove", "Nobody"}, 1, "there is no printer \"Nobody\""},
  };
  for (const Case& c : cases) {
    const auto result = RunProgram("marvo", c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args[2] << ": " << result.err;
    // The expected text is matched anywhere in stderr, so the words around it may change.
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
  const json printers = Printers();
  ASSERT_EQ(printers.size(), 1u);
  // The one printer left still has the port from the first add, so no refusal replaced or added a
  // printer.
  EXPECT_EQ(printers[0]["port"], "IP_192.0.2.7");
  // The refused "A,B" left no binding of its port behind.
  EXPECT_FALSE(ports::PortTargetText(u"IP_192.0.2.8"));
}

}  // namespace
}  // namespace marvo::test
