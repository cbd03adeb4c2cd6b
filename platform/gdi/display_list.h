#pragma once
// A page's drawing as recorded by the device context, and what its commands draw through when
// the banding host replays them for one band.
#include <memory>
#include <vector>

#include "platform/gdi/ddi.h"
#include "platform/gdi/engine.h"

namespace marvo::gdi {

// The band being drawn: commands work in page coordinates (pixels from the printable area's
// top-left corner); the target translates them to the band, clips them to it and hands them to
// the rendering library's hooks where it hooked them, else to the engine.
class BandTarget {
 public:
  virtual ~BandTarget() = default;
  // The part of the page this band covers.
  virtual RECTL Area() const = 0;
  // A 1-bit bitmap copied at one-to-one size with its top-left pixel at `at`.
  virtual bool CopyBits(SURFOBJ* src, POINTL at) = 0;
  // `srcRect` of any source stretched onto the page rectangle `dst` in half-tone mode.
  virtual bool StretchHalftone(SURFOBJ* src, const RECTL& srcRect, const RECTL& dst) = 0;
  // A raster operation over the page rectangle `dst` with an optional source and brush.
  virtual bool BitBlt(SURFOBJ* src, POINTL srcPoint, BRUSHOBJ* brush, const RECTL& dst, ROP4 rop4) = 0;

  // Vector drawing. These take band coordinates (the page moved by the band's top-left corner)
  // and a clip the caller has already cut to the band; the brush origin is the page's. A target
  // that cannot draw them fails with ERROR_NOT_SUPPORTED.
  // The surface brushes for this band are made for.
  virtual SURFOBJ* Surface() const { return nullptr; }
  virtual bool StrokePath(PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, LINEATTRS* line, MIX mix);
  virtual bool FillPath(PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, MIX mix, FLONG fillMode);
  virtual bool StrokeAndFillPath(PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* stroke, LINEATTRS* line, BRUSHOBJ* fill,
                                 MIX mix, FLONG fillMode);
  // A one-pixel line from `from` up to, not including, `to`.
  virtual bool LineTo(CLIPOBJ* clip, BRUSHOBJ* brush, POINTL from, POINTL to, MIX mix);
  virtual bool TextOut(STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* opaqueRect, BRUSHOBJ* fore,
                       BRUSHOBJ* opaque, MIX mix);
  // A raster operation of brush and destination over `dst`.
  virtual bool PatBlt(CLIPOBJ* clip, BRUSHOBJ* brush, const RECTL& dst, ROP4 rop4);
};

class DrawCommand {
 public:
  virtual ~DrawCommand() = default;
  // Draws the command's part that lies in the band; false when drawing failed.
  virtual bool Draw(BandTarget& band) const = 0;
};

using DisplayList = std::vector<std::unique_ptr<DrawCommand>>;

// An image placed on the page: a 1-bit image at its own size is copied, anything else is
// stretched to `dst` with half-tone.
class ImageCommand : public DrawCommand {
 public:
  ImageCommand(std::shared_ptr<const Bitmap> image, const RECTL& dst) : image_(std::move(image)), dst_(dst) {}
  bool Draw(BandTarget& band) const override;

 private:
  std::shared_ptr<const Bitmap> image_;
  RECTL dst_;
};

}  // namespace marvo::gdi
