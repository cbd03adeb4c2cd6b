/*
 * Rules for message-box buttons: which answers a button set offers, which answer Enter and closing
 * give, and the words for answers and button sets used in JSON and scripts. CloseAnswer builds on
 * Offers, and ParseAnswer inverts AnswerName.
 */
#include "platform/dialog/message_box.h"

namespace marvo::dialog {

bool Offers(Buttons buttons, Answer answer) {
  switch (buttons) {
    case Buttons::Ok: return answer == Answer::Ok;
    case Buttons::OkCancel: return answer == Answer::Ok || answer == Answer::Cancel;
    case Buttons::YesNo: return answer == Answer::Yes || answer == Answer::No;
    case Buttons::YesNoCancel: return answer == Answer::Yes || answer == Answer::No || answer == Answer::Cancel;
  }
  // Any other Buttons value offers nothing.
  return false;
}

Answer DefaultAnswer(Buttons buttons) {
  // OK and OK-Cancel boxes default to Ok, and every other button set defaults to Yes.
  return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
}

Answer CloseAnswer(Buttons buttons) {
  // Cancel is tried before No, so YesNoCancel closes as Cancel, YesNo as No, and Ok falls through
  // to Ok.
  for (Answer a : {Answer::Cancel, Answer::No}) {
    if (Offers(buttons, a)) return a;
  }
  return Answer::Ok;
}

std::string_view AnswerName(Answer answer) {
  switch (answer) {
    case Answer::Ok: return "ok";
    case Answer::Cancel: return "cancel";
    case Answer::Yes: return "yes";
    case Answer::No: return "no";
  }
  return "";
}

// The match against AnswerName is exact and case-sensitive. When no word matches, `answer` is left
// unchanged.
bool ParseAnswer(std::string_view word, Answer& answer) {
  for (Answer a : {Answer::Ok, Answer::Cancel, Answer::Yes, Answer::No}) {
    if (AnswerName(a) == word) {
      answer = a;
      return true;
    }
  }
  return false;
}

std::string_view ButtonsName(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return "ok";
    case Buttons::OkCancel: return "ok-cancel";
    case Buttons::YesNo: return "yes-no";
    case Buttons::YesNoCancel: return "yes-no-cancel";
  }
  return "";
}

}  // namespace marvo::dialog
