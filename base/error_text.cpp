/*
 * Turns error codes into English words through one compile-time table, sorted by code and searched
 * by binary search. It adds the code's number unless a process-wide switch has turned numbers off.
 * ErrorWords reads only the table. ErrorText combines it with the switch. LastErrorText feeds
 * ErrorText the calling thread's last error from last_error.
 */
#include "base/error_text.h"

#include <algorithm>
#include <atomic>
#include <array>

#include "base/last_error.h"

namespace marvo {
namespace {

// One row of the table: a code and its words, with no number in them.
struct Entry {
  uint32_t code;
  std::string_view words;
};

// Rows go in ascending numeric order, not by name or by their order in last_error.h. For example,
// ERROR_DISK_FULL (112) follows ERROR_BROKEN_PIPE (109) and precedes ERROR_BAD_DRIVER_LEVEL (119).
constexpr auto kWords = std::to_array<Entry>({
    {ERROR_SUCCESS, "no reason was given"},
    {ERROR_INVALID_FUNCTION, "the function is not supported here"},
    {ERROR_FILE_NOT_FOUND, "the file does not exist"},
    {ERROR_PATH_NOT_FOUND, "the folder does not exist"},
    {ERROR_ACCESS_DENIED, "access is denied"},
    {ERROR_INVALID_HANDLE, "the handle is not valid"},
    {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
    {ERROR_INVALID_DATA, "the data are not valid"},
    {ERROR_WRITE_FAULT, "the data could not be written"},
    {ERROR_READ_FAULT, "the data could not be read"},
    {ERROR_GEN_FAILURE, "the device or the program failed"},
    {ERROR_LOCK_VIOLATION, "another process holds the file's lock"},
    {ERROR_NOT_SUPPORTED, "the request is not supported"},
    {ERROR_PRINT_CANCELLED, "the job was cancelled"},
    {ERROR_INVALID_PARAMETER, "a parameter is not valid"},
    {ERROR_BROKEN_PIPE, "the connection was broken"},
    {ERROR_DISK_FULL, "the disk is full"},
    {ERROR_BAD_DRIVER_LEVEL, "the driver does not fit this system"},
    {ERROR_SEM_TIMEOUT, "the wait timed out"},
    {ERROR_INSUFFICIENT_BUFFER, "the buffer is too small"},
    {ERROR_INVALID_LEVEL, "the information level is not supported"},
    {ERROR_MOD_NOT_FOUND, "the library is not installed"},
    {ERROR_BAD_PATHNAME, "the path is not valid"},
    {ERROR_BUSY, "the printer is busy"},
    {ERROR_ALREADY_EXISTS, "it already exists"},
    {ERROR_BAD_EXE_FORMAT, "the library cannot be loaded"},
    {ERROR_FILENAME_EXCED_RANGE, "the path is too long"},
    {ERROR_FILE_TOO_LARGE, "the file is too large"},
    {ERROR_PIPE_BUSY, "the pipe is busy"},
    {ERROR_NO_DATA, "the pipe is being closed"},
    {ERROR_PIPE_NOT_CONNECTED, "nothing is connected to the pipe"},
    {ERROR_MORE_DATA, "more data are available"},
    {ERROR_NO_MORE_ITEMS, "there are no more items"},
    {ERROR_OPERATION_ABORTED, "the operation was aborted"},
    {ERROR_BADDB, "the registry is damaged"},
    {ERROR_KEY_DELETED, "the registry key was deleted"},
    {ERROR_SERVICE_NOT_ACTIVE, "the user's service manager did not start it"},
    {ERROR_DEVICE_NOT_CONNECTED, "the printer is not connected"},
    {ERROR_CANCELLED, "the operation was cancelled"},
    {ERROR_NO_SUCH_USER, "there is no such user"},
    {ERROR_INVALID_WINDOW_HANDLE, "the window does not exist"},
    {ERROR_CANNOT_FIND_WND_CLASS, "the window class is not registered"},
    {ERROR_CLASS_ALREADY_EXISTS, "the window class is already registered"},
    {ERROR_TIMEOUT, "the operation timed out"},
    {RPC_S_SERVER_UNAVAILABLE, "the print spooler service is not running"},
    {ERROR_UNKNOWN_PORT, "the port is unknown"},
    {ERROR_UNKNOWN_PRINTER_DRIVER, "the printer's driver is not installed"},
    {ERROR_INVALID_PRINTER_NAME, "there is no such printer"},
    {ERROR_PRINTER_ALREADY_EXISTS, "the printer already exists"},
    {ERROR_RESOURCE_DATA_NOT_FOUND, "the library holds no texts"},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "the text is not in the library"},
    {ERROR_NOT_ENOUGH_QUOTA, "the receiver's queue is full"},
    {ERROR_PRINTER_DELETED, "the printer was deleted"},
    {ERROR_CANT_ACCESS_FILE, "it is not a regular file (a link, a folder, a pipe or a device)"},
    {ERROR_PRINTER_DRIVER_IN_USE, "the printer's driver is in use"},
    {ERROR_INVALID_PRINT_MONITOR, "the language monitor is not valid"},
});

// Neighbours must compare strictly less, so a duplicated code fails the check just as a misplaced
// one does.
constexpr bool Sorted() {
  for (size_t i = 1; i < kWords.size(); ++i)
    if (kWords[i - 1].code >= kWords[i].code) return false;
  return true;
}
// A table edited out of order stops the build instead of making lookups miss at run time.
static_assert(Sorted(), "codes sorted, each once, for the binary search");

}  // namespace

std::string_view ErrorWords(uint32_t code) {
  // lower_bound returns the first row whose code is not below the wanted one, which is either the
  // match or the next larger code.
  const auto it = std::lower_bound(kWords.begin(), kWords.end(), code,
                                   [](const Entry& entry, uint32_t wanted) { return entry.code < wanted; });
  // The equality test is needed because a missing code lands on a neighbour. Code 4 lands on
  // ERROR_ACCESS_DENIED (5), differs from it, and reads "the operation failed".
  return it != kWords.end() && it->code == code ? it->words : "the operation failed";
}

namespace {
// Atomic, so any thread may flip the switch while others format texts; it starts with numbers
// shown.
std::atomic<bool> g_showNumbers{true};
}  // namespace

void ShowErrorNumbers(bool shown) { g_showNumbers = shown; }

std::string ErrorText(uint32_t code) {
  std::string text(ErrorWords(code));
  // An unknown code 4 gives "the operation failed (error 4)", so the number still tells which code
  // it was.
  if (g_showNumbers) text += " (error " + std::to_string(code) + ")";
  return text;
}

// Reads the calling thread's slot, so it must run on the thread that set the error.
std::string LastErrorText() { return ErrorText(GetLastError()); }

}  // namespace marvo
