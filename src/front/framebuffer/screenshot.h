// Screenshots of the layer's screen, for the driver's "shot FILE.png" step
// and for reviews.
#pragma once

#include <string>

namespace front {

// Paints the whole screen (GetSystemMetrics' size) into a fresh
// Framebuffer and writes it as PNG. False, with the reason in error, when
// the font cannot be read or the file cannot be written.
bool SaveScreenshot(const std::string &path, std::string &error);

}  // namespace front
