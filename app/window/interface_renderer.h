// Draws the interface over the 3D view with Dear ImGui's draw lists: every graphic of the
// interface system's drawing list, in its order, at its laid-out screen rectangle. ImGui's
// widgets are not used for the game's interface.
#pragma once

#include "platform/core/engine.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <unordered_map>

struct ImDrawList;
struct ImFont;

namespace rg {
class Image;
class Sprite;
class Text;
class UISystem;
struct DrawItem;
}  // namespace rg

namespace app {

class InterfaceRenderer {
 public:
  InterfaceRenderer() = default;
  ~InterfaceRenderer();
  InterfaceRenderer(const InterfaceRenderer&) = delete;
  InterfaceRenderer& operator=(const InterfaceRenderer&) = delete;

  // Needs the window's GL context current.
  bool Init(std::string& error);
  // Lays the interface out for a screen of width x height pixels and draws it.
  void Draw(rg::Engine& engine, int width, int height, float frameSeconds);

 private:
  void DrawImage(ImDrawList& list, const rg::Image& image, const rg::DrawItem& item, float screenHeight);
  void DrawText(ImDrawList& list, const rg::Text& text, const rg::DrawItem& item, float screenHeight);
  // The atlas's fonts, one per pixel size in sizes_.
  void BuildFonts();
  // Adds to the atlas the text sizes that this frame and the last both show.
  void BakeSettledSizes(const std::vector<rg::DrawItem>& items);
  ImFont* FontFor(float pixels) const;
  void DrawFocus(ImDrawList& list, rg::UISystem& ui, float screenHeight);
  unsigned TextureOf(const std::shared_ptr<rg::Sprite>& sprite);
  void ForgetUnusedTextures();

  struct Texture {
    std::weak_ptr<rg::Sprite> sprite;
    unsigned id = 0;
  };
  std::unordered_map<const rg::Sprite*, Texture> textures_;
  bool ready_ = false;
  std::string fontFile_;
  std::vector<int> sizes_;
  std::vector<std::pair<int, ImFont*>> fonts_;  // by size, smallest first
  std::vector<int> seenNow_, seenBefore_;
};

}  // namespace app
