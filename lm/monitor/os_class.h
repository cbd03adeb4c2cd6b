#pragma once
// The monitor's OS class decides how it reaches the status monitor: 1, the direct route, when it
// runs inside a user's session (it can find and message that user's windows itself); 2, the relay
// route, when it runs as a system service outside any session, where only the relay in the user's
// session can. The legacy class 0 does not occur here.
namespace marvo::lm {

int DetectOsClass();

}  // namespace marvo::lm
