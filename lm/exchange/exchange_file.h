#pragma once
// The status exchange file "Marvosm.dat": where it lives, its sections and keys, and one-key access to it.
// The language monitor, the relay and the status monitor share it; nobody holds it open, every access
// reads or writes one key (the profile calls make each write one locked, atomic change of the file).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marvo::exchange {

// Sections.
inline constexpr char kLmPrinterStatus[] = "LM Printer Status";
inline constexpr char kJobInformation[] = "Job Information";
inline constexpr char kPrinterInformation[] = "Printer Information";
inline constexpr char kButtonEvent[] = "Button Event";
inline constexpr char kAutoTest[] = "Auto Test";

// Keys (the section each belongs to is noted; "ValueCode" appears in three sections).
namespace key {
inline constexpr char kCurrentPrinterStatus[] = "CurrentPrinterStatus";  // LM Printer Status
inline constexpr char kLm2SmStatusCnt[] = "LM2SMStatusCnt";              // LM Printer Status
inline constexpr char kErrorPageNo[] = "ErrorPageNo";                    // LM Printer Status
inline constexpr char kTonerLow[] = "TonerLow";                          // LM Printer Status
inline constexpr char kValueCode[] = "ValueCode";                        // LM Printer Status, Button Event, Auto Test
inline constexpr char kJobId[] = "JobID";                                // Job Information ...
inline constexpr char kDwLevel[] = "dwLevel";
inline constexpr char kPageNo[] = "PageNo";
inline constexpr char kDocName[] = "wDocName";
inline constexpr char kJobCancel[] = "JobCancel";
inline constexpr char kPageNumber[] = "PageNumber";
inline constexpr char kPaperSize[] = "PaperSize";
inline constexpr char kPaperType[] = "PaperType";
inline constexpr char kTray1[] = "Tray1";
inline constexpr char kLifeCounter[] = "LifeCounter";
inline constexpr char kEngineCount[] = "EngineCount";
inline constexpr char kFirmwareVer[] = "FIRMWAREVER";
inline constexpr char kEngineFwNumber[] = "ENGINEFWNUMBER";
inline constexpr char kMemSize[] = "MEMSIZE";
inline constexpr char kProductDate[] = "PRODUCTDATE";
inline constexpr char kProductBatchNumber[] = "PRODUCTBATCHNUMBER";
inline constexpr char kTonerRemain[] = "TONERREMAIN";
inline constexpr char kPrinterSerialNumber[] = "PrinterSerialNumber";
inline constexpr char kLifeMax[] = "LifeMax";
inline constexpr char kCurrentPrintName[] = "CurrentPrintName";
inline constexpr char kTestFlag[] = "TestFlag";
inline constexpr char kEpStatus[] = "EPStatus";
inline constexpr char kDriverVersion[] = "DriverVersion";  // Printer Information
inline constexpr char kPrinterName[] = "PrinterName";      // Printer Information
inline constexpr char kContinueGo[] = "ContinueGo";        // Button Event
inline constexpr char kPrinterStatus[] = "PrinterStatus";  // Button Event
inline constexpr char kButtonStatus[] = "ButtonStatus";    // Button Event
inline constexpr char kErrorStatus[] = "ErrorStatus";      // Auto Test
}  // namespace key

// The shared data folder (common application data + "\Olvane\Marvo") and the file in it.
std::filesystem::path FolderPath();
std::filesystem::path FilePath();
// The exchange file of another root (that of the print service, say), without creating anything.
std::filesystem::path FilePathBelow(const std::filesystem::path& root);
// The shared data folder made where it is missing (install::EnsureSharedDataFolder).
bool EnsureFolders();

// One key access to the exchange file, by whichever route reaches it: directly, or through the relay.
class Access {
 public:
  virtual ~Access() = default;
  virtual bool WriteKey(std::string_view section, std::string_view key, std::string_view value) = 0;
  // The key's leading decimal number, or the default when the file, section or key is missing.
  virtual int32_t ReadInt(std::string_view section, std::string_view key, int32_t defaultValue) = 0;
};

// The direct route: the ANSI private-profile calls on the file.
class FileAccess final : public Access {
 public:
  explicit FileAccess(std::filesystem::path file = FilePath()) : file_(std::move(file)) {}
  // Refuses (ERROR_INVALID_PARAMETER) names and values that would add lines to the file instead of
  // setting one key: line breaks, "]" in a section, "=" in a key, empty names.
  bool WriteKey(std::string_view section, std::string_view key, std::string_view value) override;
  int32_t ReadInt(std::string_view section, std::string_view key, int32_t defaultValue) override;
  // The key's text, cut to size - 1 bytes as the platform's call does, or the default.
  std::string ReadText(std::string_view section, std::string_view key, std::string_view defaultText,
                       uint32_t size = 1024) const;
  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
};

// Write-and-verify for the keys the monitor waits on ("TonerLow", "ContinueGo"): writes the value,
// reads it back (with readDefault, chosen unlike the value so that a missing key reads as not
// landed) and, while it did not land, waits `pause` and writes it again, up to `rewrites` more
// times. True when the value read back is the one written.
bool WriteAndVerify(Access& access, std::string_view section, std::string_view key, int32_t value,
                    int32_t readDefault, int rewrites, std::chrono::milliseconds pause);

}  // namespace marvo::exchange
