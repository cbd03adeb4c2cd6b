#pragma once
// Message boxes: a caption, a text, the buttons offered and the answer the user gave.
#include <string>
#include <string_view>

namespace marvo::dialog {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Warning, Error, Question };
// The platform's numbers for the answers.
enum class Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct MessageBoxSpec {
  std::u16string caption;
  std::u16string text;
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
};

// Whether the buttons offer the answer.
bool Offers(Buttons buttons, Answer answer);
// The answer of the first button, which Enter presses.
Answer DefaultAnswer(Buttons buttons);
// The answer of a box closed without a button (its close button, Escape): Cancel, else No, else OK,
// whichever it offers.
Answer CloseAnswer(Buttons buttons);
// "ok", "cancel", "yes", "no", and back (nothing for another word).
std::string_view AnswerName(Answer answer);
bool ParseAnswer(std::string_view word, Answer& answer);
std::string_view ButtonsName(Buttons buttons);  // "ok", "ok-cancel", "yes-no", "yes-no-cancel"

}  // namespace marvo::dialog
