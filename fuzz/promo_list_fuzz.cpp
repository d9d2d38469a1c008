// A developer's promotion list (CrossPromotion/Developers/<name>.xml) is content that a
// publisher hands over. Whatever it holds, reading it must not crash, and every game that it
// yields names a store id that is safe in a web address and a resource path, so that the
// panel only ever opens a store page.
#include "fuzz/fuzz_support.h"
#include "game/ads/orv_cross_promotion.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/io/resources.h"
#include "platform/io/url.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

constexpr const char* kTarget = "promotion list";

// A 1 x 1 picture: the icon of the one game whose id the seeds use, so that icons are read too.
constexpr uint8_t kIcon[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xdf, 0xc0, 0xf0, 0x1f, 0x00, 0x06, 0x80, 0x02, 0x7f,
    0x10, 0x4c, 0x1b, 0xe1, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

bool IsStoreId(std::string_view id) {
  if (id.empty() || id.front() == '.') return false;
  for (char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

// Every element child of the list element (the document's first element) could be a game;
// nothing else can.
size_t Candidates(std::string_view text) {
  pugi::xml_document document;
  // Read as the game reads it: with the whitespace kept, a stray mark after the list parses as
  // the game sees it, and the two counts are of the same document.
  if (!document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment))
    return 0;
  const pugi::xml_node list = document.find_child([](const pugi::xml_node n) { return n.type() == pugi::node_element; });
  size_t count = 0;
  for (const pugi::xml_node game : list.children()) count += game.type() == pugi::node_element;
  return count;
}

struct Fixture {
  Fixture() {
    rg::Log::SetConsole(false);
    const std::string root = fuzz::ScratchFolder() + "/resources";
    std::filesystem::create_directories(root + "/CrossPromotion/Developers");
    std::filesystem::create_directories(root + "/CrossPromotion/Icons/Alder");
    fuzz::WriteFile(root + "/CrossPromotion/Icons/Alder/com.alder.mecharena.png",
                    std::string_view(reinterpret_cast<const char*>(kIcon), sizeof kIcon));
    rg::Resources::SetRoot(root);
    list = root + "/CrossPromotion/Developers/Alder.xml";
    promotion = engine.CreateObject("Promotion")->AddComponent<Orv_CrossPromotion>();
    promotion->Developr = Developers::Alder;
  }
  rg::Engine engine{{.headless = true}};
  Orv_CrossPromotion* promotion = nullptr;
  std::string list;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzz::WriteFile(fixture.list, text);
  Orv_CrossPromotion::Initialized = false;
  Orv_CrossPromotion::PromoGames.clear();
  {
    rg::LogCapture quiet;
    fixture.promotion->GetGames();
  }
  if (!Orv_CrossPromotion::Initialized) fuzz::Fail(kTarget, "the list is read again by the next panel", text);
  if (Orv_CrossPromotion::PromoGames.size() > Candidates(text)) fuzz::Fail(kTarget, "more games than entries", text);
  for (const Games& game : Orv_CrossPromotion::PromoGames)
    if (!IsStoreId(game.BundleID)) fuzz::Fail(kTarget, "a game with an unsafe store id", game.BundleID);
  // The panel shows each game in turn and would open the page of the one shown.
  for (size_t i = 0; i <= Orv_CrossPromotion::PromoGames.size(); ++i) {
    fixture.promotion->RepeatPromo();
    if (!fixture.promotion->shownLink().empty() && !rg::Url::IsOpenable(fixture.promotion->shownLink()))
      fuzz::Fail(kTarget, "a store page that cannot be opened", fixture.promotion->shownLink());
  }
  return 0;
}
