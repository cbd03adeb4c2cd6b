#pragma once
// The printer's CUPS queue, where a CUPS scheduler runs, so that every application and every user
// prints on the installed printer: the installer makes it on the device the printer was found on,
// the uninstaller removes it. Both run the installed marvo command ("marvo cups install|remove",
// which puts the PPD, the filter and the backend into CUPS) with an argument vector, no shell: the
// installer's programs keep below the Linux front ends they install.
#include <string>
#include <string_view>

namespace marvo::setup {

// Whether a CUPS scheduler answers where CUPS's own clients look for it (CUPS_SERVER, the
// client.conf, else the local scheduler's socket).
bool CupsSchedulerRuns();

// The backend's device URI of a spooler port's target: "usb:/dev/usb/lp0" gives
// "marvo://usb/dev/usb/lp0", "sim:/run/sim.sock" gives "marvo://sim/run/sim.sock"; empty for any
// other target (the marvo command then takes the first printer it finds).
std::string CupsDeviceUri(std::string_view portTarget);

enum class CupsQueue {
  NoScheduler,  // nothing to do: no CUPS scheduler runs
  Done,
  Failed,       // with the reason in *why
};
// Makes the queue on the port's target.
CupsQueue CreateCupsQueue(std::string_view portTarget, std::string* why);
// Removes the queue and what the marvo command put into CUPS for it.
CupsQueue RemoveCupsQueue(std::string* why);

}  // namespace marvo::setup
