#pragma once
// The PPD file of the Olvane Marvo for CUPS, written from the printer's option table: its papers
// with their printable areas, resolutions, media, sources and the driver's own features, the filter
// that turns documents into the printer's job stream, and the device ID by which CUPS matches the
// printer on USB.
#include <string>

namespace marvo::cups {

// The printer's IEEE 1284 device ID, as the printer (and its simulator) answers it.
inline constexpr char kPrinterDeviceId[] = "MFG:Olvane;MDL:Marvo;CMD:PL;CLS:PRINTER;DES:Olvane Marvo;";
// The names the filter and the backend are installed under in CUPS's folders.
inline constexpr char kFilterName[] = "marvo";
inline constexpr char kBackendScheme[] = "marvo";
// The file name of the PPD in CUPS's model folder.
inline constexpr char kPpdFileName[] = "olvane-marvo.ppd";

std::string GeneratePpd();

}  // namespace marvo::cups
