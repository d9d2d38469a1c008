// Ad placements and sequences, as the screens' requests name them.
#pragma once

#include <cstdint>
#include <vector>

// The placements a sequence can name.
enum class AdNetwork : int32_t {
  EMPTY = -1,  // no placement; as a fail-over: try nothing
  ADMOBINTERSTITIAL = 0,
  VIDEOADS = 1,  // the video network's default placement
  FACEBOOKINTERSTITIAL = 2,
  VIDEOADSREWARDEDVIDEO = 3,  // pays coins
  ADMOBREWARDEDVIDEO = 4,     // pays coins
  FACEBOOKREWARDEDVIDEO = 5,  // pays nothing
};

// AdMob's predefined sizes of the same names.
enum class BannerSize : int32_t {
  Banner = 0,           // 320x50
  MediumRectangle = 1,  // 300x250
  IABBanner = 2,        // 468x60
  Leaderboard = 3,      // 728x90
  SmartBanner = 4,
};

// One sequence: its placements are tried one per request, in order and round again, with one
// fail-over placement for a request whose placement had nothing to show.
class AdSequence {
 public:
  std::vector<AdNetwork> adSequence;
  AdNetwork failOver = AdNetwork::EMPTY;
  bool skipFirst = true;  // the first request of the process shows nothing

  int Count() const { return count; }
  void SetCount(int value) { count = value; }
  // Whether this is the first request; asking answers it, so the next answer is false.
  bool IsFirst() {
    const bool first = isFirst;
    isFirst = false;
    return first;
  }

 private:
  int count = 0;  // the placement to try next
  bool isFirst = true;
};
