#pragma once
// The print monitor interface: the table of entry points a port monitor (and a language monitor in
// front of it) offers the spooler, the document information a job starts with, the port time-outs
// and the device control codes the language monitor sends through GetPrinterDataFromPort.
// Handles are opaque pointers owned by whichever monitor made them.
#include <cstddef>
#include <cstdint>

#include "platform/doc_info.h"

struct COMMTIMEOUTS {
  uint32_t ReadIntervalTimeout;
  uint32_t ReadTotalTimeoutMultiplier;
  uint32_t ReadTotalTimeoutConstant;
  uint32_t WriteTotalTimeoutMultiplier;
  uint32_t WriteTotalTimeoutConstant;
};

// Level-1 document information passed to StartDocPort.

struct MONITOR;
using PFN_EnumPorts = bool (*)(const char16_t* server, uint32_t level, uint8_t* ports, uint32_t size,
                               uint32_t* needed, uint32_t* returned);
using PFN_OpenPort = bool (*)(const char16_t* portName, void** port);
using PFN_OpenPortEx = bool (*)(const char16_t* portName, const char16_t* printerName, void** port,
                                MONITOR* portMonitor);
using PFN_StartDocPort = bool (*)(void* port, const char16_t* printerName, uint32_t jobId, uint32_t level,
                                  const void* docInfo);
using PFN_WritePort = bool (*)(void* port, const uint8_t* data, uint32_t size, uint32_t* written);
using PFN_ReadPort = bool (*)(void* port, uint8_t* buffer, uint32_t size, uint32_t* read);
using PFN_EndDocPort = bool (*)(void* port);
using PFN_ClosePort = bool (*)(void* port);
using PFN_AddPort = bool (*)(const char16_t* server, void* window, const char16_t* monitorName);
using PFN_AddPortEx = bool (*)(const char16_t* server, uint32_t level, const uint8_t* buffer,
                               const char16_t* monitorName);
using PFN_ConfigurePort = bool (*)(const char16_t* server, void* window, const char16_t* portName);
using PFN_DeletePort = bool (*)(const char16_t* server, void* window, const char16_t* portName);
using PFN_GetPrinterDataFromPort = bool (*)(void* port, uint32_t controlId, const char16_t* valueName,
                                            const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                                            uint32_t* returned);
using PFN_SetPortTimeOuts = bool (*)(void* port, const COMMTIMEOUTS* timeouts, uint32_t reserved);
using PFN_XcvOpenPort = bool (*)(const char16_t* object, uint32_t access, void** xcv);
using PFN_XcvDataPort = uint32_t (*)(void* xcv, const char16_t* dataName, const uint8_t* in, uint32_t inSize,
                                     uint8_t* out, uint32_t outSize, uint32_t* needed);
using PFN_XcvClosePort = bool (*)(void* xcv);

// The entry table, slot by slot; an absent entry is null.
struct MONITOR {
  PFN_EnumPorts pfnEnumPorts;
  PFN_OpenPort pfnOpenPort;
  PFN_OpenPortEx pfnOpenPortEx;
  PFN_StartDocPort pfnStartDocPort;
  PFN_WritePort pfnWritePort;
  PFN_ReadPort pfnReadPort;
  PFN_EndDocPort pfnEndDocPort;
  PFN_ClosePort pfnClosePort;
  PFN_AddPort pfnAddPort;
  PFN_AddPortEx pfnAddPortEx;
  PFN_ConfigurePort pfnConfigurePort;
  PFN_DeletePort pfnDeletePort;
  PFN_GetPrinterDataFromPort pfnGetPrinterDataFromPort;
  PFN_SetPortTimeOuts pfnSetPortTimeOuts;
  PFN_XcvOpenPort pfnXcvOpenPort;
  PFN_XcvDataPort pfnXcvDataPort;
  PFN_XcvClosePort pfnXcvClosePort;
};
static_assert(sizeof(void*) != 8 || sizeof(MONITOR) == 136, "the monitor table is 17 pointers");
static_assert(offsetof(MONITOR, pfnGetPrinterDataFromPort) == 12 * sizeof(void*));

// What InitializePrintMonitor hands the spooler: the table preceded by its size.
struct MONITOREX {
  uint32_t dwMonitorSize;
  MONITOR Monitor;
};

// Device control codes carried by GetPrinterDataFromPort.
constexpr uint32_t IOCTL_PAR_QUERY_DEVICE_ID = 0x16000C;
constexpr uint32_t IOCTL_PAR_QUERY_DEVICE_ID_LEGACY = 17;  // the same query on the legacy system class
// Vendor requests to a USB printer: the input is the request number (1 byte) and the value (2 bytes,
// high byte first). GET reads the printer's answer (its status record for request 0); SET sends a
// request without data (request 1 cancels the job in the printer).
constexpr uint32_t IOCTL_USBPRINT_VENDOR_SET_COMMAND = 0x220038;
constexpr uint32_t IOCTL_USBPRINT_VENDOR_GET_COMMAND = 0x22003C;
