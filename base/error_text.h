#pragma once
// The one table from error code to words, for every program that shows a failure to a person: the
// marvo command, the despooler's reasons, the dialogs and the status window. Codes are those of
// base/last_error.h.
#include <cstdint>
#include <string>
#include <string_view>

namespace marvo {

// The code in words, without its number: "access is denied". A code the table does not hold reads
// "the operation failed"; ERROR_SUCCESS reads "no reason was given" (a failure that set no error).
std::string_view ErrorWords(uint32_t code);
// The words with the code, for messages that may be reported back: "access is denied (error 5)".
// Without the code ("access is denied") in a program that turned the numbers off.
std::string ErrorText(uint32_t code);
// Whether ErrorText shows the code, for the whole process; on until a program turns it off (the
// marvo command shows the numbers only with --verbose: to most people they say nothing).
void ShowErrorNumbers(bool shown);
// ErrorText of the thread's last error.
std::string LastErrorText();

}  // namespace marvo
