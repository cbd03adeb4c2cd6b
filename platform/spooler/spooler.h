#pragma once
// The print spooler: printers, their drivers and their printer data, kept in the machine registry
// (platform/spooler/registry.h) as the spooler keeps them on Windows:
//   SYSTEM\CurrentControlSet\Control\Print\Printers\<printer>          the printer's information
//   ...\Printers\<printer>\PrinterDriverData                          printer data (plain calls)
//   ...\Printers\<printer>\<key>                                       printer data (Ex calls)
//   SYSTEM\CurrentControlSet\Control\Print\Environments\<env>\Drivers\Version-3\<driver>
// so that a module may also read printer data through the registry, and deleting a key removes
// what it held. Printer names compare without case.
//
// Access: a printer handle carries the rights it was opened with. Administer access
// (PRINTER_ACCESS_ADMINISTER, included in PRINTER_ALL_ACCESS) is granted only to a print
// administrator (platform/spooler/identity.h), otherwise opening fails with ERROR_ACCESS_DENIED;
// use access is granted to everyone. Changing a printer (SetPrinterW, printer-data writes and
// deletes, DeletePrinter) needs a handle with administer access; reading needs any handle. Adding
// printers and drivers needs a print administrator.
//
// Two views again: the Windows-shaped calls (global namespace; success flags with the last error,
// or error codes for the printer-data calls, as the platform's) and a C++ view (marvo::spooler).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/last_error.h"
#include "platform/doc_info.h"
#include "platform/spooler/registry.h"

// ---- Windows-shaped calls ------------------------------------------------------------------

// An opaque handle; printer handles are checked on every call (ERROR_INVALID_HANDLE).
using HANDLE = void*;

constexpr uint32_t PRINTER_ACCESS_ADMINISTER = 0x00000004;
constexpr uint32_t PRINTER_ACCESS_USE = 0x00000008;
constexpr uint32_t PRINTER_ALL_ACCESS = 0x000F000C;

// Printer attributes.
constexpr uint32_t PRINTER_ATTRIBUTE_QUEUED = 0x00000001;
constexpr uint32_t PRINTER_ATTRIBUTE_DIRECT = 0x00000002;
constexpr uint32_t PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
constexpr uint32_t PRINTER_ATTRIBUTE_SHARED = 0x00000008;
constexpr uint32_t PRINTER_ATTRIBUTE_WORK_OFFLINE = 0x00000400;
constexpr uint32_t PRINTER_ATTRIBUTE_ENABLE_BIDI = 0x00000800;
constexpr uint32_t PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
constexpr uint32_t PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS = 0x00000100;

// Printer status bits (the spooler's status of a printer, set by SetPrinterW level 0).
constexpr uint32_t PRINTER_STATUS_PAUSED = 0x00000001;
constexpr uint32_t PRINTER_STATUS_ERROR = 0x00000002;
constexpr uint32_t PRINTER_STATUS_PAPER_JAM = 0x00000008;
constexpr uint32_t PRINTER_STATUS_PAPER_OUT = 0x00000010;
constexpr uint32_t PRINTER_STATUS_PAPER_PROBLEM = 0x00000040;
constexpr uint32_t PRINTER_STATUS_OFFLINE = 0x00000080;
constexpr uint32_t PRINTER_STATUS_BUSY = 0x00000200;
constexpr uint32_t PRINTER_STATUS_PRINTING = 0x00000400;
constexpr uint32_t PRINTER_STATUS_WARMING_UP = 0x00010000;
constexpr uint32_t PRINTER_STATUS_TONER_LOW = 0x00020000;
constexpr uint32_t PRINTER_STATUS_USER_INTERVENTION = 0x00100000;
constexpr uint32_t PRINTER_STATUS_DOOR_OPEN = 0x00400000;

// SetPrinterW commands (level 0).
constexpr uint32_t PRINTER_CONTROL_PAUSE = 1;
constexpr uint32_t PRINTER_CONTROL_RESUME = 2;
constexpr uint32_t PRINTER_CONTROL_SET_STATUS = 4;

// EnumPrintersW flags: every printer here is local.
constexpr uint32_t PRINTER_ENUM_LOCAL = 0x00000002;

struct PRINTER_DEFAULTSW {
  char16_t* pDatatype;
  void* pDevMode;
  uint32_t DesiredAccess;
};

struct PRINTER_INFO_1W {
  uint32_t Flags;
  char16_t* pDescription;
  char16_t* pName;
  char16_t* pComment;
};

// Level-2 information. In buffers filled by the spooler the strings and the device mode are stored
// after the record, in the same buffer; null fields are absent. pDevMode points to the stored
// default settings record (its size is in its own header).
struct PRINTER_INFO_2W {
  char16_t* pServerName;
  char16_t* pPrinterName;
  char16_t* pShareName;
  char16_t* pPortName;
  char16_t* pDriverName;
  char16_t* pComment;
  char16_t* pLocation;
  void* pDevMode;
  char16_t* pSepFile;
  char16_t* pPrintProcessor;
  char16_t* pDatatype;
  char16_t* pParameters;
  void* pSecurityDescriptor;
  uint32_t Attributes;
  uint32_t Priority;
  uint32_t DefaultPriority;
  uint32_t StartTime;
  uint32_t UntilTime;
  uint32_t Status;
  uint32_t cJobs;
  uint32_t AveragePPM;
};

// Level 7: the printer's entry in the directory service.
struct PRINTER_INFO_7W {
  char16_t* pszObjectGUID;
  uint32_t dwAction;
};
constexpr uint32_t DSPRINT_PUBLISH = 1;
constexpr uint32_t DSPRINT_UPDATE = 2;
constexpr uint32_t DSPRINT_UNPUBLISH = 4;
constexpr uint32_t DSPRINT_REPUBLISH = 8;

struct DRIVER_INFO_1W {
  char16_t* pName;
};

struct DRIVER_INFO_2W {
  uint32_t cVersion;
  char16_t* pName;
  char16_t* pEnvironment;
  char16_t* pDriverPath;
  char16_t* pDataFile;
  char16_t* pConfigFile;
};

struct DRIVER_INFO_3W {
  uint32_t cVersion;
  char16_t* pName;
  char16_t* pEnvironment;
  char16_t* pDriverPath;
  char16_t* pDataFile;
  char16_t* pConfigFile;
  char16_t* pHelpFile;
  char16_t* pDependentFiles;  // zero-separated list ending with an extra zero
  char16_t* pMonitorName;
  char16_t* pDefaultDataType;
};

// One value of EnumPrinterDataExW's answer; names and data are stored after the array.
struct PRINTER_ENUM_VALUESW {
  char16_t* pValueName;
  uint32_t cbValueName;  // bytes, terminating zero included
  uint32_t dwType;
  uint8_t* pData;
  uint32_t cbData;
};

// Opens a printer by name (compared without case). defaults may be null (use access).
// ERROR_INVALID_PRINTER_NAME when there is no such printer, ERROR_ACCESS_DENIED when administer
// access is asked by a caller who is not a print administrator.
bool OpenPrinterW(const char16_t* printerName, HANDLE* printer, const PRINTER_DEFAULTSW* defaults);
bool ClosePrinter(HANDLE printer);

// Buffer calls: with a buffer too small (or none) they fail with ERROR_INSUFFICIENT_BUFFER and
// set *needed to the byte count required.
// GetPrinterW: levels 1 and 2.
bool GetPrinterW(HANDLE printer, uint32_t level, uint8_t* buffer, uint32_t size, uint32_t* needed);
// SetPrinterW level 2 (info is a PRINTER_INFO_2W; command 0): replaces the printer's information;
// null strings keep the current text, a null pDevMode keeps the stored settings record, the
// status and job fields are not written, and a different pPrinterName (renaming) is not supported
// (ERROR_NOT_SUPPORTED). Level 7 (a PRINTER_INFO_7W) updates the printer's directory entry: no
// printer is published here, so it only checks the action and the handle's administer access.
// Level 0: command
// PRINTER_CONTROL_PAUSE / _RESUME (info null) or PRINTER_CONTROL_SET_STATUS (info points to the new
// status, a uint32_t).
bool SetPrinterW(HANDLE printer, uint32_t level, uint8_t* info, uint32_t command);
// EnumPrintersW: flags PRINTER_ENUM_LOCAL (other flags list the same local printers), name null;
// levels 1 and 2; *returned is the count.
bool EnumPrintersW(uint32_t flags, const char16_t* name, uint32_t level, uint8_t* buffer, uint32_t size,
                   uint32_t* needed, uint32_t* returned);
// AddPrinterW: name null (this machine), level 2 with at least pPrinterName (not empty, at most 220
// characters, without '\', ',' or '!': ERROR_INVALID_PRINTER_NAME), pPortName and pDriverName;
// the driver must be installed (ERROR_UNKNOWN_PRINTER_DRIVER); the datatype defaults to "RAW".
// The driver's configuration library then hears the printer event "initialised" (its
// DrvPrinterEvent, event 3); when that fails the printer is removed again and the call fails with
// the library's error. Returns a handle with all access, or null.
HANDLE AddPrinterW(const char16_t* name, uint32_t level, const uint8_t* info);
// Deletes the printer and all its data, after telling the driver's configuration library (its
// DrvPrinterEvent, event 4: deleted); the handle stays to be closed.
bool DeletePrinter(HANDLE printer);

// Drivers: environment null is the default ("Windows x64"). AddPrinterDriverW levels 2 and 3 (a
// DRIVER_INFO_2W / _3W); files named without a folder live in the printer-driver directory's
// "3" subfolder and are reported there with their full path.
bool AddPrinterDriverW(const char16_t* name, uint32_t level, const uint8_t* info);
// The printer's driver, levels 2 and 3 (environment null or the default one).
bool GetPrinterDriverW(HANDLE printer, const char16_t* environment, uint32_t level, uint8_t* buffer,
                       uint32_t size, uint32_t* needed);
// The drivers of an environment (name null: this machine), levels 1 to 3, in name order.
bool EnumPrinterDriversW(const char16_t* name, const char16_t* environment, uint32_t level, uint8_t* buffer,
                         uint32_t size, uint32_t* needed, uint32_t* returned);
// Removes a driver; ERROR_PRINTER_DRIVER_IN_USE while a printer uses it.
bool DeletePrinterDriverW(const char16_t* name, const char16_t* environment, const char16_t* driverName);
// The printer-driver directory (level 1): a zero-terminated path, size and *needed in bytes.
bool GetPrinterDriverDirectoryW(const char16_t* name, const char16_t* environment, uint32_t level, uint8_t* buffer,
                                uint32_t size, uint32_t* needed);

// Printer data. Plain calls use the key "PrinterDriverData"; Ex calls name the key ("PrinterDriverData",
// "PrinterDriverData\CurrentSetting", "CustomPaperSize", ...). They return ERROR_SUCCESS or the
// error: ERROR_FILE_NOT_FOUND for a missing key or value, ERROR_MORE_DATA when size is too small
// (*needed tells the size), ERROR_ACCESS_DENIED for a write without administer access.
uint32_t GetPrinterDataW(HANDLE printer, const char16_t* valueName, uint32_t* type, uint8_t* data,
                         uint32_t size, uint32_t* needed);
uint32_t SetPrinterDataW(HANDLE printer, const char16_t* valueName, uint32_t type, const uint8_t* data,
                         uint32_t size);
uint32_t DeletePrinterDataW(HANDLE printer, const char16_t* valueName);
uint32_t GetPrinterDataExW(HANDLE printer, const char16_t* keyName, const char16_t* valueName, uint32_t* type,
                           uint8_t* data, uint32_t size, uint32_t* needed);
uint32_t SetPrinterDataExW(HANDLE printer, const char16_t* keyName, const char16_t* valueName, uint32_t type,
                           const uint8_t* data, uint32_t size);
uint32_t DeletePrinterDataExW(HANDLE printer, const char16_t* keyName, const char16_t* valueName);
// Every value of a key, as PRINTER_ENUM_VALUESW records followed by their names and data.
uint32_t EnumPrinterDataExW(HANDLE printer, const char16_t* keyName, uint8_t* buffer, uint32_t size,
                            uint32_t* needed, uint32_t* returned);

// ---- Jobs ----------------------------------------------------------------------------------
//
// A document printed on a printer handle becomes a job: StartDocPrinterW adds it to the printer's
// queue (status spooling) and opens its spool file in KnownFolder(Folder::Spool); WritePrinter
// appends to it, EndDocPrinter completes it (status 0: spooled, waiting for the despooler) and
// AbortPrinter removes it with its file. A handle carries at most one open document; closing the
// handle aborts a document left open. With an output file the job writes that file instead, whole
// or not at all: the data goes to a temporary file beside it that EndDocPrinter renames into
// place (the job then leaves the queue) and AbortPrinter removes.
//
// Jobs belong to the user who started them. The owner may pause, resume, restart and cancel a job;
// anyone else needs a handle with administer access (ERROR_ACCESS_DENIED). Cancelling a job that is
// being written marks it deleting: the writer's next WritePrinter fails with ERROR_PRINT_CANCELLED,
// JobCancelled answers true, and the job goes when its writer ends or aborts the document.

constexpr uint32_t JOB_STATUS_PAUSED = 0x00000001;
constexpr uint32_t JOB_STATUS_ERROR = 0x00000002;
constexpr uint32_t JOB_STATUS_DELETING = 0x00000004;
constexpr uint32_t JOB_STATUS_SPOOLING = 0x00000008;
constexpr uint32_t JOB_STATUS_PRINTING = 0x00000010;
constexpr uint32_t JOB_STATUS_PRINTED = 0x00000080;
constexpr uint32_t JOB_STATUS_DELETED = 0x00000100;
constexpr uint32_t JOB_STATUS_RESTART = 0x00000800;
constexpr uint32_t JOB_STATUS_COMPLETE = 0x00001000;

// SetJobW commands (level 0).
constexpr uint32_t JOB_CONTROL_PAUSE = 1;
constexpr uint32_t JOB_CONTROL_RESUME = 2;
constexpr uint32_t JOB_CONTROL_CANCEL = 3;
constexpr uint32_t JOB_CONTROL_RESTART = 4;
constexpr uint32_t JOB_CONTROL_DELETE = 5;
constexpr uint32_t JOB_CONTROL_SENT_TO_PRINTER = 6;
constexpr uint32_t JOB_CONTROL_LAST_PAGE_EJECTED = 7;

struct SYSTEMTIME {
  uint16_t wYear;
  uint16_t wMonth;
  uint16_t wDayOfWeek;
  uint16_t wDay;
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};

struct JOB_INFO_1W {
  uint32_t JobId;
  char16_t* pPrinterName;
  char16_t* pMachineName;
  char16_t* pUserName;
  char16_t* pDocument;
  char16_t* pDatatype;
  char16_t* pStatus;  // null: the status bits say it all
  uint32_t Status;
  uint32_t Priority;
  uint32_t Position;  // 1 for the first job of the queue
  uint32_t TotalPages;
  uint32_t PagesPrinted;
  SYSTEMTIME Submitted;  // UTC
};

struct JOB_INFO_2W {
  uint32_t JobId;
  char16_t* pPrinterName;
  char16_t* pMachineName;
  char16_t* pUserName;
  char16_t* pDocument;
  char16_t* pNotifyName;
  char16_t* pDatatype;
  char16_t* pPrintProcessor;
  char16_t* pParameters;
  char16_t* pDriverName;
  void* pDevMode;  // always null: jobs here carry their settings in their data
  char16_t* pStatus;
  void* pSecurityDescriptor;
  uint32_t Status;
  uint32_t Priority;
  uint32_t Position;
  uint32_t StartTime;
  uint32_t UntilTime;
  uint32_t TotalPages;
  uint32_t Size;
  SYSTEMTIME Submitted;
  uint32_t Time;  // milliseconds spent printing so far
  uint32_t PagesPrinted;
};

// Starts a document (level 1, info a DOC_INFO_1W); returns the job id, or 0 with the last error:
// ERROR_INVALID_LEVEL, ERROR_INVALID_PARAMETER (no document name), ERROR_BUSY (a document is open
// on the handle), ERROR_PATH_NOT_FOUND / ERROR_ACCESS_DENIED when the output file cannot be made.
uint32_t StartDocPrinterW(HANDLE printer, uint32_t level, const uint8_t* info);
bool StartPagePrinter(HANDLE printer);
// Appends to the open document; *written is what was taken (all of it, or 0 on failure).
// ERROR_PRINT_CANCELLED once the job was cancelled, ERROR_INVALID_PARAMETER without a document.
bool WritePrinter(HANDLE printer, const void* data, uint32_t size, uint32_t* written);
bool EndPagePrinter(HANDLE printer);
// Completes the document; fails (and removes the job) when it was cancelled or cannot be kept.
bool EndDocPrinter(HANDLE printer);
bool AbortPrinter(HANDLE printer);

// The printer's jobs in queue order, from the firstJob-th (from 0), at most count of them;
// levels 1 and 2.
bool EnumJobsW(HANDLE printer, uint32_t firstJob, uint32_t count, uint32_t level, uint8_t* buffer, uint32_t size,
               uint32_t* needed, uint32_t* returned);
// One job of the printer; ERROR_INVALID_PARAMETER when it has no such job.
bool GetJobW(HANDLE printer, uint32_t jobId, uint32_t level, uint8_t* buffer, uint32_t size, uint32_t* needed);
// Level 0 with a JOB_CONTROL_* command; other levels are not supported (ERROR_INVALID_LEVEL).
bool SetJobW(HANDLE printer, uint32_t jobId, uint32_t level, uint8_t* info, uint32_t command);

// ---- C++ view --------------------------------------------------------------------------------

namespace marvo::spooler {

// The registry keys the spooler keeps its records under (machine hive).
inline constexpr std::u16string_view kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr std::u16string_view kEnvironmentsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments";
inline constexpr std::u16string_view kDefaultEnvironment = u"Windows x64";
inline constexpr std::u16string_view kPrinterDataKey = u"PrinterDriverData";

struct PrinterInfo2 {
  std::u16string serverName;  // empty: this machine
  std::u16string printerName;
  std::u16string shareName;
  std::u16string portName;
  std::u16string driverName;
  std::u16string comment;
  std::u16string location;
  std::u16string sepFile;
  std::u16string printProcessor;
  std::u16string datatype;
  std::u16string parameters;
  std::vector<uint8_t> devMode;  // the printer's default settings record; empty when none
  uint32_t attributes = 0;
  uint32_t priority = 1;
  uint32_t defaultPriority = 0;
  uint32_t startTime = 0;
  uint32_t untilTime = 0;
  uint32_t status = 0;
  uint32_t jobs = 0;  // jobs in the printer's queue
  uint32_t averagePpm = 0;
};

struct DriverInfo {
  uint32_t version = 3;
  std::u16string name;
  std::u16string environment;  // empty: the default environment
  std::u16string driverPath;
  std::u16string dataFile;
  std::u16string configFile;
  std::u16string helpFile;
  std::vector<std::u16string> dependentFiles;
  std::u16string monitorName;
  std::u16string defaultDatatype;
};

// These set the last error and return false / nothing on failure, like the calls above.
std::optional<PrinterInfo2> GetPrinterInfo2(HANDLE printer);
bool SetPrinterInfo2(HANDLE printer, const PrinterInfo2& info);
std::optional<std::vector<PrinterInfo2>> EnumPrinterInfo2();
HANDLE AddPrinter(const PrinterInfo2& info);
bool AddDriver(const DriverInfo& info);
// The printer's driver with its files as full paths.
std::optional<DriverInfo> GetPrinterDriver(HANDLE printer);
// Where the spooler loads one of the printer's driver files from (&DriverInfo::driverPath, the
// rendering library; &DriverInfo::configFile, the configuration library): the file the driver
// names, or, when that is not where the driver's files are installed (a build tree), the file of
// that name beside the spooler's own library. Nothing when neither exists.
std::optional<std::filesystem::path> DriverFileToLoad(HANDLE printer, std::u16string DriverInfo::*file);
// The drivers of an environment (empty: the default one), in name order; and removing one.
std::optional<std::vector<DriverInfo>> EnumDrivers(std::u16string_view environment);
bool DeleteDriver(std::u16string_view environment, std::u16string_view name);

// Printer data (key as in the Ex calls); ERROR_SUCCESS or the error.
uint32_t GetPrinterData(HANDLE printer, std::u16string_view key, std::u16string_view name, registry::Value& value);
uint32_t SetPrinterData(HANDLE printer, std::u16string_view key, std::u16string_view name,
                        const registry::Value& value);
uint32_t DeletePrinterData(HANDLE printer, std::u16string_view key, std::u16string_view name);
uint32_t EnumPrinterData(HANDLE printer, std::u16string_view key, std::vector<registry::NamedValue>& values);

// Jobs, as EnumJobsW and GetJobW report them.
struct JobInfo {
  uint32_t id = 0;
  std::u16string printerName;
  std::u16string machineName;
  std::u16string userName;
  std::u16string document;
  std::u16string datatype;
  std::u16string driverName;
  std::u16string printProcessor;
  // The job's data: the spool file, or for a job written to an output file the temporary file it
  // is written into (a lock file for an output written in place); its writer holds it locked.
  std::string spoolFile;
  std::string outputFile;  // empty: the printer's queue
  uint32_t ownerUid = 0;
  uint32_t status = 0;
  uint32_t priority = 1;
  uint32_t position = 0;
  uint32_t totalPages = 0;
  uint32_t pagesPrinted = 0;
  uint64_t size = 0;
  int64_t submittedMs = 0;  // Unix time in milliseconds
};
std::optional<std::vector<JobInfo>> EnumJobs(HANDLE printer);
std::optional<JobInfo> GetJob(HANDLE printer, uint32_t jobId);
// True for a job still being spooled or written to its output file whose writer has ended without
// finishing it (killed, or crashed): the writer holds a lock on the job's spool file while it
// writes, which its end lets go. A job whose spool file this caller may not open reads as still
// being written.
bool SpoolWriterGone(const JobInfo& job);
// True when the document open on the handle belongs to a cancelled job (the engine's abort check
// for jobs written through it); false without one.
bool JobCancelled(HANDLE printer);
// A document whose data goes to the open descriptor `fd` as it is written (a pipe to the program
// that sends the job on), for programs that render jobs for another print system: like
// StartDocPrinterW with an output file, but nothing is renamed and the descriptor stays the
// caller's. The job id, or 0 with the last error set.
uint32_t StartDocOnDescriptor(HANDLE printer, std::u16string_view docName, int fd);
// A word for a job's status bits: "deleting", "paused", "error", "spooling", "printing",
// "printed" or "spooled" (complete and waiting to print), in that order of precedence.
std::string_view JobStatusText(uint32_t status);

}  // namespace marvo::spooler
