#include "app/window/interface_renderer.h"

#include "app/window/gl.h"
#include "app/window/image_fill.h"
#include "platform/core/log.h"
#include "platform/ui/ui.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cmath>
#include <string_view>
#include <vector>

namespace app {
namespace {

// The interface's face: a TrueType font from Debian's font packages (scripts/install-deps
// installs fonts-dejavu-core), first found wins.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
};
// Latin with its supplement and extension, general punctuation, the euro sign, and the
// replacement character that stands for bytes that are not UTF-8.
constexpr ImWchar kGlyphs[] = {0x0020, 0x017F, 0x2010, 0x2044, 0x20AC, 0x20AC, 0xFFFD, 0xFFFD, 0};
// Texts are rasterised at the pixel size they are shown at, each size once it has held for two
// frames running (a size that changes every frame, a text growing in, is drawn scaled from the
// nearest size until it settles). The atlas keeps at most this many sizes.
constexpr size_t kMaxFontSizes = 24;
constexpr int kMinFontPixels = 6, kMaxFontPixels = 160;
constexpr int kMaxAtlasPixels = 8192;
// Without a font file, ImGui's own bitmap font is scaled from this size.
constexpr float kFallbackFontPixels = 13.0f;

bool FileExists(const char* path) {
  if (FILE* f = std::fopen(path, "rb")) {
    std::fclose(f);
    return true;
  }
  return false;
}

ImU32 Colour(const rg::Vec4& c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(rg::Clamp01(c.r), rg::Clamp01(c.g), rg::Clamp01(c.b), rg::Clamp01(c.a)));
}

// The interface's rectangles are laid out with y up from the bottom; ImGui's y runs down from the top.
struct ScreenBox {
  ImVec2 min, max;  // top-left and bottom-right in ImGui's frame
};
// Flipping y swaps the edges, so the rectangle's top becomes ImGui's min: on a screen 600 high, y
// from 100 to 150 becomes 450 to 500.
ScreenBox ToImGui(const rg::Rect& rect, float screenHeight) {
  return {ImVec2(rect.min.x, screenHeight - rect.max().y), ImVec2(rect.max().x, screenHeight - rect.min.y)};
}

}  // namespace

// The textures are this class's own GL objects, so they go whether or not Init succeeded. The back
// end shuts down before the context is destroyed because its state hangs on that context.
InterfaceRenderer::~InterfaceRenderer() {
  for (auto& [key, texture] : textures_) glDeleteTextures(1, &texture.id);
  if (ready_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
  }
}

bool InterfaceRenderer::Init(std::string& error) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the game keeps no ImGui window layout on disk
  io.LogFilename = nullptr;
  for (const char* path : kFontFiles)
    if (FileExists(path)) {
      fontFile_ = path;
      break;
    }
  if (fontFile_.empty())
    rg::Log::Warning("The interface found no TrueType font (fonts-dejavu-core); its texts use ImGui's bitmap font");
  BuildFonts();
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    ImGui::DestroyContext();
    error = "the interface's GL back end did not start";
    return false;
  }
  ready_ = true;
  return true;
}

// Returns the cached texture while its sprite lives, or uploads a new one. Pixels are read only at
// the upload, so later changes to the same sprite's pixels do not show.
unsigned InterfaceRenderer::TextureOf(const std::shared_ptr<rg::Sprite>& sprite) {
  auto it = textures_.find(sprite.get());
  // A sprite freed and another made at the same address is a new picture.
  if (it != textures_.end() && it->second.sprite.lock() == sprite) return it->second.id;
  if (it != textures_.end()) {
    glDeleteTextures(1, &it->second.id);
    textures_.erase(it);
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite->width(), sprite->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               sprite->pixels().data());
  glBindTexture(GL_TEXTURE_2D, 0);
  // The cache holds the sprite weakly, so being drawn does not keep a picture alive.
  textures_[sprite.get()] = {sprite, id};
  return id;
}

void InterfaceRenderer::ForgetUnusedTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.sprite.expired()) {
      glDeleteTextures(1, &it->second.id);
      // erase returns the next entry, so the loop advances only in the other branch.
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void InterfaceRenderer::BuildFonts() {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  atlas.Clear();
  fonts_.clear();
  if (fontFile_.empty()) {
    ImFontConfig config;
    config.SizePixels = kFallbackFontPixels;
    fonts_.emplace_back(static_cast<int>(kFallbackFontPixels), atlas.AddFontDefault(&config));
    return;
  }
  if (sizes_.empty()) sizes_.push_back(16);
  std::sort(sizes_.begin(), sizes_.end());
  for (const int pixels : sizes_) {
    ImFontConfig config;
    // One texel to one pixel at whole-pixel positions: no filtering smears the glyphs.
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    ImFont* font = atlas.AddFontFromFileTTF(fontFile_.c_str(), static_cast<float>(pixels), &config, kGlyphs);
    if (!font) continue;
    fonts_.emplace_back(pixels, font);
  }
  if (fonts_.empty()) {
    rg::Log::Warning("The interface could not read " + fontFile_ + "; its texts use ImGui's bitmap font");
    fontFile_.clear();
    BuildFonts();
  }
}

void InterfaceRenderer::BakeSettledSizes(const std::vector<rg::DrawItem>& items) {
  if (fontFile_.empty()) return;
  seenNow_.clear();
  for (const rg::DrawItem& item : items) {
    const auto* text = dynamic_cast<const rg::Text*>(item.graphic.Get());
    if (!text || text->text().empty() || item.color.a <= 0.0f) continue;
    const int pixels = static_cast<int>(std::lround(static_cast<float>(text->fontSize) * item.scale.y));
    if (pixels >= kMinFontPixels && pixels <= kMaxFontPixels) seenNow_.push_back(pixels);
  }
  std::sort(seenNow_.begin(), seenNow_.end());
  seenNow_.erase(std::unique(seenNow_.begin(), seenNow_.end()), seenNow_.end());
  bool grown = false;
  for (const int pixels : seenNow_) {
    const bool baked = std::find(sizes_.begin(), sizes_.end(), pixels) != sizes_.end();
    const bool settled = std::binary_search(seenBefore_.begin(), seenBefore_.end(), pixels);
    if (baked || !settled) continue;
    if (sizes_.size() >= kMaxFontSizes) {
      // Sizes that no text shows now make way (the window was resized, a screen was left).
      std::erase_if(sizes_, [&](int size) { return !std::binary_search(seenNow_.begin(), seenNow_.end(), size); });
      if (sizes_.size() >= kMaxFontSizes) break;
    }
    sizes_.push_back(pixels);
    grown = true;
  }
  std::swap(seenBefore_, seenNow_);
  if (!grown) return;
  BuildFonts();
  // An atlas taller than a texture may be gives up its largest sizes, which are then drawn from
  // the largest left.
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  while (atlas.Build() && atlas.TexHeight > kMaxAtlasPixels && sizes_.size() > 1) {
    sizes_.pop_back();
    BuildFonts();
  }
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui_ImplOpenGL3_CreateFontsTexture();
}

ImFont* InterfaceRenderer::FontFor(float pixels) const {
  // The smallest size at least as large, so that a scaled text is drawn down, not blown up.
  for (const auto& [size, font] : fonts_)
    if (static_cast<float>(size) >= pixels - 0.5f) return font;
  return fonts_.back().second;
}

void InterfaceRenderer::DrawImage(ImDrawList& list, const rg::Image& image, const rg::DrawItem& item, float screenHeight) {
  rg::Rect rect = item.screenRect;
  const std::shared_ptr<rg::Sprite>& sprite = image.activeSprite();
  ImTextureID texture = ImGui::GetIO().Fonts->TexID;
  bool textured = false;
  if (sprite && sprite->width() > 0 && sprite->height() > 0) {
    texture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(TextureOf(sprite)));
    textured = true;
    if (image.preserveAspect) {
      const float fit = std::min(rect.size.x / sprite->size().x, rect.size.y / sprite->size().y);
      const rg::Vec2 size = sprite->size() * fit;
      rect = {rect.center() - size * 0.5f, size};
    }
  }
  // Edges on whole pixels: a picture shown at its own size lands texel on pixel, and edges
  // stay sharp at any size.
  const rg::Vec2 low(std::round(rect.min.x), std::round(rect.min.y));
  rect = {low, rg::Vec2(std::round(rect.max().x), std::round(rect.max().y)) - low};
  if (rect.size.x <= 0.0f || rect.size.y <= 0.0f) return;
  // The picture spans the whole rectangle; a fill shows part of it, with the texture where it
  // lies. A sprite's rows run from the top, the screen's y from the bottom.
  const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  auto at = [&](rg::Vec2 p) { return ImVec2(p.x, screenHeight - p.y); };
  auto uvAt = [&](rg::Vec2 p) {
    if (!textured) return white;
    return ImVec2((p.x - rect.min.x) / rect.size.x, 1.0f - (p.y - rect.min.y) / rect.size.y);
  };
  const ImU32 colour = Colour(item.color);
  const bool filled = image.type == rg::ImageType::Filled && image.fillAmount() < 1.0f;
  if (filled && image.fillAmount() <= 0.0f) return;
  if (!filled || image.fillMethod != rg::FillMethod::Radial360) {
    const rg::Rect shown = filled ? LinearFill(rect, image.fillMethod, image.fillOrigin, image.fillAmount()) : rect;
    const rg::Vec2 topLeft(shown.min.x, shown.max().y), bottomRight(shown.max().x, shown.min.y);
    list.AddImage(texture, at(topLeft), at(bottomRight), uvAt(topLeft), uvAt(bottomRight), colour);
    return;
  }
  const std::vector<rg::Vec2> fan = RadialFan(rect, image.fillOrigin, image.fillClockwise, image.fillAmount());
  const int rim = static_cast<int>(fan.size()) - 1;
  if (rim < 2) return;
  list.PushTextureID(texture);
  list.PrimReserve((rim - 1) * 3, rim + 1);
  const ImDrawIdx first = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
  for (const rg::Vec2& p : fan) list.PrimWriteVtx(at(p), uvAt(p), colour);
  for (int i = 1; i < rim; ++i) {
    list.PrimWriteIdx(first);
    list.PrimWriteIdx(static_cast<ImDrawIdx>(first + i));
    list.PrimWriteIdx(static_cast<ImDrawIdx>(first + i + 1));
  }
  list.PopTextureID();
}

void InterfaceRenderer::DrawText(ImDrawList& list, const rg::Text& text, const rg::DrawItem& item, float screenHeight) {
  const std::string& content = text.text();
  if (content.empty() || text.fontSize <= 0) return;
  const ScreenBox box = ToImGui(item.screenRect, screenHeight);
  const float size = static_cast<float>(text.fontSize) * item.scale.y;
  if (size < 1.0f) return;
  ImFont* font = FontFor(size);
  const float width = std::max(box.max.x - box.min.x, 1.0f);
  // Lines: the text's own breaks, then words wrapped to the rectangle's width.
  std::vector<std::string_view> lines;
  const char* at = content.data();
  const char* end = at + content.size();
  while (at < end) {
    const char* lineEnd = std::find(at, end, '\n');
    const char* p = at;
    while (p < lineEnd) {
      const char* wrap = font->CalcWordWrapPositionA(size / font->FontSize, p, lineEnd, width);
      if (wrap <= p) wrap = p + 1;  // a word wider than the box still moves on
      lines.emplace_back(p, static_cast<size_t>(wrap - p));
      p = wrap;
      while (p < lineEnd && *p == ' ') ++p;
    }
    if (lineEnd == at) lines.emplace_back();
    at = lineEnd + 1;
  }
  const int anchor = static_cast<int>(text.alignment);
  const int column = anchor % 3, row = anchor / 3;  // left, centre, right; upper, middle, lower
  const float total = size * static_cast<float>(lines.size());
  const float boxHeight = box.max.y - box.min.y;
  float y = box.min.y + (row == 0 ? 0.0f : row == 1 ? (boxHeight - total) * 0.5f : boxHeight - total);
  const ImU32 colour = Colour(item.color);
  for (std::string_view line : lines) {
    const float lineWidth = font->CalcTextSizeA(size, FLT_MAX, 0.0f, line.data(), line.data() + line.size()).x;
    const float x = box.min.x + (column == 0 ? 0.0f : column == 1 ? (width - lineWidth) * 0.5f : width - lineWidth);
    // Glyphs start on whole pixels, where their texels meet the screen's one to one.
    list.AddText(font, size, ImVec2(std::round(x), std::round(y)), colour, line.data(), line.data() + line.size());
    y += size;
  }
}

// The control that the pad or the keys would press, outlined while they are the ones steering.
void InterfaceRenderer::DrawFocus(ImDrawList& list, rg::UISystem& ui, float screenHeight) {
  if (!ui.focusShown()) return;
  rg::GameObject* focused = ui.focused();
  const rg::RectTransform* rect = focused ? focused->GetComponent<rg::RectTransform>() : nullptr;
  if (!rect || !rect->laidOut()) return;
  const rg::Rect& r = rect->screenRect();
  const float margin = std::max(3.0f, screenHeight / 180.0f);
  const ImVec2 topLeft(r.min.x - margin, screenHeight - (r.min.y + r.size.y) - margin);
  const ImVec2 bottomRight(r.min.x + r.size.x + margin, screenHeight - r.min.y + margin);
  list.AddRect(topLeft, bottomRight, IM_COL32(255, 255, 255, 255), margin, 0, margin);
}

void InterfaceRenderer::Draw(rg::Engine& engine, int width, int height, float frameSeconds) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DeltaTime = frameSeconds > 0.0f ? frameSeconds : 1.0f / 60.0f;
  rg::UISystem& ui = engine.System<rg::UISystem>();
  ui.SetScreenSize(rg::Vec2(static_cast<float>(width), static_cast<float>(height)));
  // The atlas changes only between ImGui's frames.
  BakeSettledSizes(ui.DrawList());
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  const float screenHeight = static_cast<float>(height);
  for (const rg::DrawItem& item : ui.DrawList()) {
    const rg::Graphic* graphic = item.graphic.Get();
    if (!graphic || item.color.a <= 0.0f) continue;
    if (const auto* image = dynamic_cast<const rg::Image*>(graphic)) DrawImage(list, *image, item, screenHeight);
    else if (const auto* text = dynamic_cast<const rg::Text*>(graphic)) DrawText(list, *text, item, screenHeight);
  }
  DrawFocus(list, ui, screenHeight);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  ForgetUnusedTextures();
}

}  // namespace app
