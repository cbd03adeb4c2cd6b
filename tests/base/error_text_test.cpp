/*
 * Checks ErrorText's "words (error N)" form, the first and last table entries read through
 * ErrorWords, the fallback wording for an unknown code such as 4242, and LastErrorText reading the
 * code just set by SetLastError.
 */
#include "base/error_text.h"

#include <gtest/gtest.h>

#include "base/last_error.h"

namespace marvo {
namespace {

TEST(ErrorText, CodesReadAsWordsWithTheirNumber) {
  EXPECT_EQ(ErrorText(ERROR_ACCESS_DENIED), "access is denied (error 5)");
  EXPECT_EQ(ErrorWords(ERROR_INVALID_PRINTER_NAME), "there is no such printer");
  EXPECT_EQ(ErrorWords(ERROR_INVALID_PRINT_MONITOR), "the language monitor is not valid");  // the last entry
  EXPECT_EQ(ErrorWords(ERROR_SUCCESS), "no reason was given");                              // the first
  EXPECT_EQ(ErrorText(4242), "the operation failed (error 4242)");
  SetLastError(ERROR_DISK_FULL);
  EXPECT_EQ(LastErrorText(), "the disk is full (error 112)");
}

}  // namespace
}  // namespace marvo
