#pragma once
// The about box (dialog 502): the printer's name, the version and the copyright on the skin's
// about background, with an owner-drawn OK button. Modal: Run returns when it is closed.
#include <gtkmm/drawingarea.h>
#include <gtkmm/window.h>

#include "statusmon/gtk/skin_images.h"

namespace marvo::statusmon {

void RunAboutBox(Gtk::Window& owner, SkinImages& images);

}  // namespace marvo::statusmon
