// The interface's small pictures, drawn by our own code like the sounds: each is made once, on
// first use, and shared after that.
#pragma once

#include <memory>

namespace rg {
class Sprite;
}

namespace art {
// A gold coin with a rim and a stamped centre, for balances and prices.
std::shared_ptr<rg::Sprite> CoinIcon();
// A red glow that is strongest along one edge of its picture and fades to nothing across it:
// 0 the top edge, 1 the right, 2 the bottom, 3 the left. White where it glows, so that an image
// tints it.
std::shared_ptr<rg::Sprite> EdgeGlow(int edge);
}  // namespace art
