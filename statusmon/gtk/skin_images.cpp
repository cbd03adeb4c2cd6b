/*
 * Both lookups go through Load, which caches by path string, so each path is read at most once. A
 * failed read is cached as a null image too, so a missing file is not tried again.
 */
#include "statusmon/gtk/skin_images.h"

#include "statusmon/model/sm_texts.h"

namespace marvo::statusmon {

Glib::RefPtr<Gdk::Pixbuf> SkinImages::Bitmap(std::u16string_view key) { return Load(BitmapFile(key).string()); }

Glib::RefPtr<Gdk::Pixbuf> SkinImages::Resource(int id) {
  return Load((SmDataFolder() / (std::to_string(id) + ".bmp")).string());
}

Glib::RefPtr<Gdk::Pixbuf> SkinImages::Load(const std::string& file) {
  if (const auto it = loaded_.find(file); it != loaded_.end()) return it->second;
  Glib::RefPtr<Gdk::Pixbuf> image;
  try {
    image = Gdk::Pixbuf::create_from_file(file);
  } catch (const Glib::Error&) {
  }
  loaded_[file] = image;
  return image;
}

}  // namespace marvo::statusmon
