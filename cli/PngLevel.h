#pragma once

namespace tovrell {

// How hard PNG images are compressed, on Qt's scale of 0 to 100, which it
// maps onto zlib's levels 0 to 9: 51 is level 5, one below Qt's default.
// Measured on envelopes, an empty one and one with a picture: the files are
// 0.5 % and 3 % larger and take about half the time to write; level 4 would
// make the picture's file 8 % larger.
constexpr int PngCompressionLevel = 51;

}  // namespace tovrell
