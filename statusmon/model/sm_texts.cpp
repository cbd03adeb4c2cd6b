/*
 * Holds the built-in defaults of the status monitor's text table and looks texts and bitmap file
 * names up in it. Strings and BitmapNames each build one table, on first use, over the same
 * candidate files: Marvosm.dat in every SMData folder. Text and BitmapFile fall back to the
 * defaults when the file or the key is missing. SmDataFolders orders the folders, and SmDataFolder
 * picks the one holding the table, which is also where bitmaps are looked for. WriteDefaultTable
 * lays the whole default table down as a UTF-16LE file through the profile calls.
 */
#include "statusmon/model/sm_texts.h"

#include <array>
#include <fstream>

#include "base/utf16.h"
#include "common/install_layout.h"
#include "platform/known_folders.h"
#include "platform/module_file.h"
#include "platform/profile.h"

namespace marvo::statusmon {
namespace fs = std::filesystem;

namespace {


// The texts are the status monitor's own, kept as they are written (spelling included): a
// translated table uses the same keys, and a person comparing the two sees the same words.
constexpr auto kStrings = std::to_array<text::TextDefault>({
    // The status rows.
    {u"STATUS_N_STATUS_WARMUP", u"Warm up..."},
    {u"RESUME_N_STATUS_WARMUP", u"Warm up, Please wait"},
    {u"STATUS_N_STATUS_READY", u"Ready"},
    {u"RESUME_N_STATUS_READY", u"Printer ready"},
    {u"STATUS_N_STATUS_BUSY", u"Printing"},
    {u"RESUME_N_STATUS_BUSY", u"Printing"},
    {u"STATUS_N_STATUS_SLEEP", u"Sleeping"},
    {u"RESUME_N_STATUS_SLEEP", u"Printer can recover from sleep mode by any job"},
    {u"STATUS_N_ERROR_READY", u"Internal Error"},
    {u"RESUME_N_ERROR_READY", u"Please contact Customer Service"},
    {u"STATUS_N_STATUS_PRINTER_PAUSE", u"Paused"},
    {u"RESUME_N_STATUS_PRINTER_PAUSE", u"Cancel paused status in spool"},
    {u"STATUS_N_STATUS_SC_0", u"Internal Error(No.0"},
    {u"STATUS_N_STATUS_SC_1", u"Internal Error(No.1"},
    {u"STATUS_N_STATUS_SC_2", u"Internal Error(No.2"},
    {u"STATUS_N_STATUS_SC_3", u"Internal Error(No.3"},
    {u"STATUS_N_STATUS_SC_4", u"Internal Error(No.4"},
    {u"STATUS_N_STATUS_SC_5", u"Internal Error(No.5"},
    {u"RESUME_N_STATUS_SC", u"Please contact Customer Service"},
    {u"STATUS_N_ERROR_COVER_OPEN", u"Cover Open"},
    {u"RESUME_N_ERROR_COVER_OPEN", u"Close cover"},
    {u"STATUS_N_ERROR_NO_CARTRIDGE", u"No Print Cartridge"},
    {u"RESUME_N_ERROR_NO_CARTRIDGE", u"Put in a cartridge along the guide"},
    {u"STATUS_N_ERROR_CARTRIDGE_MISMATCH", u"Print Cartridge Mismatch"},
    {u"RESUME_N_ERROR_CARTRIDGE_MISMATCH", u"Please put in a right cartridge"},
    {u"STATUS_N_ERROR_TONER_WARNING_2", u"Cartridge Life Expired"},
    {u"RESUME_N_ERROR_TONER_WARNING_2", u"Please put in a new original Olvane cartridge"},
    {u"STATUS_N_ERROR_PAPER_OUT", u"Out Of Paper"},
    {u"RESUME_N_ERROR_PAPER_OUT", u"Please load paper in the tray as the icon indicates"},
    {u"STATUS_N_ERROR_PAPER_JAM_5", u"Paper Feed Failed"},
    {u"RESUME_N_ERROR_PAPER_JAM_5", u"Clear up the paper for continue printing"},
    {u"STATUS_N_ERROR_PAPER_JAM_2", u"Intra Jam"},
    {u"RESUME_N_ERROR_PAPER_JAM_2", u"Remove jammed paper and printing again"},
    {u"STATUS_N_ERROR_PAPER_JAM_1", u"Exit Jam"},
    {u"RESUME_N_ERROR_PAPER_JAM_1", u"Remove jammed paper and printing again"},
    {u"STATUS_N_ERROR_PAPER_MISMATCH", u"Paper Mismatch"},
    {u"RESUME_N_ERROR_PAPER_MISMATCH", u"Please load correct paper"},
    {u"STATUS_N_ERROR_DATA_TRANSFER", u"Data Transfer Error"},
    {u"RESUME_N_ERROR_DATA_TRANSFER", u"Please restart printer and print docment again"},
    {u"STATUS_N_ERROR_BUSY_CHANNEL", u"Printer Busy"},
    {u"RESUME_N_ERROR_BUSY_CHANNEL", u"Printer is busy on other job"},
    {u"STATUS_N_ERROR_JOB_CANCELED", u"Job Cancled"},
    {u"RESUME_N_ERROR_JOB_CANCELED", u"Job Cancled"},
    {u"STATUS_N_ERROR_DUPLEX_MIDDLE", u"Duplex Printing"},
    {u"RESUME_N_ERROR_DUPLEX_MIDDLE",
     u"Please load the paper in the tray as the icon indicates,then click <Continue> button on the interface"},
    {u"STATUS_N_STATUS_POWEROFF", u"Power off or Cable Problem"},
    {u"RESUME_N_STATUS_POWEROFF", u"Check the power supply"},
    {u"STATUS_N_ERROR_ENBLE_BIDI", u"Bi-directional Communications Disabled"},
    {u"RESUME_N_ERROR_ENBLE_BIDI", u"Please set the Bi-directional Communications"},
    {u"STATUS_N_ERROR_NONE", u"e_printer_status = 0x%04x"},
    {u"RESUME_N_ERROR_NONE", u"e_ValueCode = 0x%02x"},
    {u"STATUS_N_ERROR_TONER_WARNING_1", u"Toner low"},
    {u"RESUME_N_ERROR_TONER_WARNING_1", u"Please put in a new original Olvane cartridge"},

    // The cartridge as the cover-open row reads it.
    {u"TEST_PAGE_EPU_1", u"Cartridge Life Expired"},
    {u"TEST_PAGE_EPU_2", u"Cartridge Used"},
    {u"TEST_PAGE_EPU_3", u"New Cartridge"},
    {u"TEST_PAGE_EPC_1", u"10K"},
    {u"TEST_PAGE_EPC_2", u"6K"},
    {u"TEST_PAGE_EPC_3", u"2K"},
    {u"TEST_PAGE_NONE", u""},

    // The job fields.
    {u"TEST_PAGE_JN_NONE", u"None"},
    {u"TEST_PAGE_CP_NONE", u"None"},
    {u"TEST_PAGE_PT_NONE", u"None"},
    {u"TEST_PAGE_PM_NONE", u"None"},
    {u"TEST_PAGE_PM_0", u"Plain"},
    {u"TEST_PAGE_PM_1", u"Transparency"},
    {u"TEST_PAGE_PM_2", u"Thick"},
    {u"TEST_PAGE_PM_3", u"Envelope"},
    {u"TEST_PAGE_PM_4", u"Card Stock"},
    {u"TEST_PAGE_PM_5", u"Preprinted"},
    {u"TEST_PAGE_PM_6", u"Recycled"},
    {u"TEST_PAGE_PM_7", u"Vellum"},
    {u"TEST_PAGE_PM_8", u"Label"},
    {u"TEST_PAGE_PM_9", u"Unknow"},
    {u"TEST_PAGE_PT_01", u"Custom"},
    {u"TEST_PAGE_PT_02", u"A4"},
    {u"TEST_PAGE_PT_03", u"Letter"},
    {u"TEST_PAGE_PT_04", u"Legal-13"},
    {u"TEST_PAGE_PT_05", u"Legal"},
    {u"TEST_PAGE_PT_06", u"JIS B5"},
    {u"TEST_PAGE_PT_07", u"Enve.Monarch"},
    {u"TEST_PAGE_PT_08", u"Enve.DL"},
    {u"TEST_PAGE_PT_09", u"Enve.C5"},
    {u"TEST_PAGE_PT_10", u"Enve.Com-10"},
    {u"TEST_PAGE_PT_11", u"Youkei Size4"},
    {u"TEST_PAGE_PT_12", u"A5"},
    {u"TEST_PAGE_PT_13", u"Postcard"},
    {u"TEST_PAGE_PT_14", u"Choukei Size3"},
    {u"TEST_PAGE_PT_15", u"16K"},
    {u"TEST_PAGE_PT_16", u"big16K"},
    {u"TEST_PAGE_PT_17", u"32K"},
    {u"TEST_PAGE_PT_18", u"big 32K"},
    {u"TEST_PAGE_PT_19", u"A6"},
    {u"TEST_PAGE_PT_20", u"ISO B5"},
    {u"TEST_PAGE_PT_21", u"Executive"},
    {u"TEST_PAGE_PT_22", u"Folio"},
    {u"TEST_PAGE_PT_23", u"Oficio"},
    {u"TEST_PAGE_PT_24", u"Statement"},
    {u"TEST_PAGE_PT_25", u"C6 Env"},
    {u"TEST_PAGE_PT_26", u"ZL"},
    {u"TEST_PAGE_PT_27", u"B6 Env"},
    {u"TEST_PAGE_PT_28", u"B6"},
    {u"TEST_PAGE_PT_DEFAULT", u"Unknown"},

    // The window, its message boxes and its about box.
    {u"SM_MODULE_CATION", u"Marvo Status Monitor"},
    {u"IDC_STATIC_TONER_REMAIN", u"Toner Remaining:"},
    {u"IDC_STATIC_CURRENT_PAGE", u"Current Page No.:"},
    {u"IDC_STATIC_JOB_NAME", u"Job Name:"},
    {u"IDC_STATIC_PRINTER_NAME", u"Printer Name:"},
    {u"IDC_STATIC_PAPER_SIZE", u"Paper Type:"},
    {u"IDC_STATIC_PAPER_MEDIA", u"Paper Media:"},
    {u"IDC_TITLE_NAME", u"Status Monitor"},
    {u"CLICK_CONTINUE_HINT", u"Please click <Continue> button on the interface to print even pages"},
    {u"CLICK_TEST_HINT", u"Please cancel 'Print directly to the printer'"},
    {u"NONE_PRINTER_HINT", u"No Marvo Printer."},
    {u"IDC_ABOUT_CAPTION", u"About"},
    {u"IDC_ABOUT_PRINTER_NAME", u"Olvane Marvo Printer"},
    {u"IDC_ABOUT_PRINTER_VER", u"Version:1.1.1.0"},
    {u"IDC_ABOUT_PATENT", u"Copyright (C) Olvane. All rights reserved."},

    // The information page.
    {u"PRINTER_TEST_INFO_PAGE", u"Olvane infor page"},
    {u"PRINTER_TEST_PAGE_START", u"INFORMATION PAGE START"},
    {u"PRINTER_TEST_INFO_CURDATE", u"Date:"},
    {u"PRINTER_TEST_HOST_INFO", u"HOST INFORMATION"},
    {u"PRINTER_TEST_INFO_DRIVER_NAME", u"Driver Name:"},
    {u"PRINTER_TEST_INFO_DRIVER_VER", u"Driver Version:"},
    {u"DRIVER_VERSION", u"3.1.2.17"},
    {u"PRINTER_TEST_INFO_OUTPUT_PORT", u"Output port:"},
    {u"PRINTER_TEST_INFO_OS_VER", u"OS Version:"},
    {u"PRINTER_TEST_INFO_OS_LANG", u"OS Language:"},
    {u"PRINTER_TEST_INFO_CPU", u"CPU:"},
    {u"PRINTER_TEST_PRINTER_INFO", u"PRINTER INFORMATION"},
    {u"PRINTER_TEST_PRINTER_NAME", u"Product Name:"},
    {u"PRINTER_TEST_USB_VENDER", u"USB Vender ID:"},
    {u"PRINTER_TEST_INFO_FIRMWARE_VER", u"Controller Firmware Ver:"},
    {u"PRINTER_TEST_INFO_JX_VER", u"Engine Firmware Ver:"},
    {u"PRINTER_TEST_INFO_MEMORY", u"Memory Size:"},
    {u"PRINTER_TEST_INFO_JX_PAGES", u"Engine Information:"},
    {u"PRINTER_TEST_INFO_PRINT_MODE", u"Print Mode:"},
    {u"PRINTER_TEST_INFO_PRODUCT_SN", u"Production SN:"},
    {u"PRINTER_TEST_CONSUME_INFO", u"CONSUMABLES INFORMATION"},
    {u"PRINTER_TEST_INFO_TONER_REMAIN", u"Toner Remaining:"},
    {u"PRINTER_TEST_INFO_XG_PAGES", u"Cartridge Information:"},
    {u"PRINTER_TEST_PAGE_END", u"INFORMATION PAGE ENDING"},
});

// Defaults of [BitMapName]: each key's file name, which BitmapFile joins to the folder
// SmDataFolder finds. A table entry with the same key replaces the default.
constexpr auto kBitmaps = std::to_array<text::TextDefault>({
    {u"IDB_BACKGROUND_BITMAP", u"bg.bmp"},
    {u"IDB_BITMAP_GOU", u"gou.bmp"},
    {u"IDB_BITMAP_GOD", u"gof.bmp"},
    {u"IDB_BITMAP_GOF", u"god.bmp"},
    {u"IDB_BITMAP_GOX", u"gox.bmp"},
    {u"IDB_BITMAP_DELETEU", u"deleteu.bmp"},
    {u"IDB_BITMAP_DELETED", u"deletef.bmp"},
    {u"IDB_BITMAP_DELETEF", u"deleted.bmp"},
    {u"IDB_BITMAP_DELETEX", u"deletex.bmp"},
    {u"IDB_BITMAP_TESTU", u"testu.bmp"},
    {u"IDB_BITMAP_TESTD", u"testf.bmp"},
    {u"IDB_BITMAP_TESTF", u"testd.bmp"},
    {u"IDB_BITMAP_ABOUTU", u"aboutu.bmp"},
    {u"IDB_BITMAP_ABOUTD", u"aboutf.bmp"},
    {u"IDB_BITMAP_ABOUTF", u"aboutd.bmp"},
    {u"IDB_ABOUTBG", u"AboutBG.bmp"},
    {u"IDB_BITMAP_OKU", u"oku.bmp"},
    {u"IDB_BITMAP_OKD", u"okf.bmp"},
    {u"IDB_BITMAP_OKF", u"okd.bmp"},
});

// The program's icon, for the desktop entry and the notifications; the window shows none.
constexpr auto kIcons = std::to_array<text::TextDefault>({
    {u"IDI_MARVOSM", u"Marvosm.png"},
});

// Built once, as a function-local static, on the first call, and shared by every later call. Each
// candidate is a folder from SmDataFolders with Marvosm.dat appended, in the same order of
// preference, and texts are read into a buffer of kStringSize.
const text::TextTable& Strings() {
  // The folder list is computed inside the lambda, so SmDataFolders runs only when the table is
  // first built.
  static const text::TextTable table{[] {
                                       auto places = SmDataFolders();
                                       for (auto& place : places) place /= kTextTableFile;
                                       return places;
                                     },
                                     kStringSize, true};
  return table;
}

// Reuses the string table's candidate files, so [BitMapName] is read from the same Marvosm.dat,
// and calling Strings() here builds that table first. Names are read into a buffer of
// kBitmapNameSize.
const text::TextTable& BitmapNames() {
  static const text::TextTable table{Strings().places, kBitmapNameSize, false};
  return table;
}

}  // namespace

// The order is the lookup order of SmDataFolder and of the table's candidate files, so it decides
// which Marvosm.dat wins when both folders hold one.
std::vector<fs::path> SmDataFolders() {
  // The relative path of the second place is the first's below the Windows folder: installed, the
  // program's folder is the system folder; built, it is bin/, where the build draws the pictures.
  return {install::LanguageFolder() / install::kSmData,
          platform::JoinWinPath(platform::ProgramFile().parent_path(), "Olvane\\Marvo") / install::kSmData};
}

// A folder counts only when Marvosm.dat exists in it, and a filesystem error counts as absent.
// When no folder has the table, the first, installed folder is returned, so a path always comes
// back.
fs::path SmDataFolder() {
  const auto folders = SmDataFolders();
  for (const fs::path& folder : folders) {
    std::error_code error;
    if (fs::exists(folder / kTextTableFile, error)) return folder;
  }
  return folders.front();
}

// Views of the constant arrays, for callers that list or write every key. The arrays have static
// storage, so the spans stay valid for the whole run.
std::span<const text::TextDefault> StringDefaults() { return kStrings; }
std::span<const text::TextDefault> BitmapDefaults() { return kBitmaps; }
std::span<const text::TextDefault> IconDefaults() { return kIcons; }

// Finds the key's built-in default in kStrings and passes it as the fallback, so a missing file or
// key still yields the built-in text.
std::u16string Text(std::u16string_view key) { return Text(key, text::DefaultText(kStrings, key)); }

// A caller's own fallback replaces the built-in default rather than adding to it: PaperSizeText
// passes the codec's name even for keys that kStrings holds.
std::u16string Text(std::u16string_view key, std::u16string_view fallback) {
  return text::Lookup(Strings(), kStringSection, key, fallback);
}

// The name comes from the table, else from the kBitmaps default, and the folder from SmDataFolder.
// A bitmap is therefore looked for only in the folder holding the text table, or in the installed
// folder when no table exists.
fs::path BitmapFile(std::u16string_view key) {
  const std::u16string name = text::Lookup(BitmapNames(), kBitmapSection, key, text::DefaultText(kBitmaps, key));
  return SmDataFolder() / Utf16ToUtf8(name);
}

// Returns false at the first failed step, which can leave a partly written file.
bool WriteDefaultTable(const fs::path& file) {
  {
    // Truncates any existing table, so no old entries survive. The inner scope closes the stream
    // before the profile writes open the file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write("\xFF\xFE", 2);  // UTF-16LE byte-order mark: the profile calls keep the file Unicode
    // A failed open or write shows up here as a failed flush.
    if (!out.flush()) return false;
  }
  // Sections are written strings first, then bitmaps, then the icon, with each section's keys in
  // array order.
  const std::pair<std::u16string_view, std::span<const text::TextDefault>> sections[] = {
      {kStringSection, kStrings}, {kBitmapSection, kBitmaps}, {kIconSection, kIcons}};
  for (const auto& [section, defaults] : sections) {
    for (const auto& entry : defaults) {
      // Stops at the first failed write, and the keys written before it stay in the file.
      if (!profile::Write(file, section, entry.key, entry.text)) return false;
    }
  }
  return true;
}

}  // namespace marvo::statusmon
