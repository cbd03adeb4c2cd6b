#pragma once
// The skin's bitmaps and the animation's pictures, read from the SMData folder once and kept.
// A file that is missing or unreadable gives no image: what it would draw is left undrawn.
#include <gdkmm/pixbuf.h>

#include <map>
#include <string>

namespace marvo::statusmon {

class SkinImages {
 public:
  // A skin bitmap by its [BitMapName] key.
  Glib::RefPtr<Gdk::Pixbuf> Bitmap(std::u16string_view key);
  // A picture of the program by its resource id (the animation frames, the title bar buttons).
  Glib::RefPtr<Gdk::Pixbuf> Resource(int id);

 private:
  Glib::RefPtr<Gdk::Pixbuf> Load(const std::string& file);
  std::map<std::string, Glib::RefPtr<Gdk::Pixbuf>> loaded_;
};

}  // namespace marvo::statusmon
