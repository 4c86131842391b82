#pragma once
// What the gallery's list and its picture viewer share.
#include <string>

#include "gallery/gallery.h"
#include "platform/render/soft_image.h"

namespace orvo::gallery {

void Release(GalleryImage& p);
// A picture by name, reported when missing.
GalleryImage Load(const std::string& name);
void MakeHandle(GalleryImage& p);
platform::SoftImage* Soft(const GalleryImage& p);
// `src` blended onto `dst` at (x, y); nothing when either is absent.
void Put(const GalleryImage& dst, const GalleryImage& src, int x, int y);
void WriteText(platform::SoftImage& image, const std::string& text, int x, int y, uint32_t colour,
               int fontSize);

}  // namespace orvo::gallery

namespace orvo {
void DrawPictureViewer();
// The scroll speeds from the pointer while a marked picture scrolls.
void SteerGalleryScroll();
}  // namespace orvo
