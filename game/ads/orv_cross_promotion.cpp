#include "game/ads/orv_cross_promotion.h"

#include "platform/core/log.h"
#include "platform/core/utf8.h"
#include "platform/io/resources.h"
#include "platform/io/settings.h"
#include "platform/io/url.h"

#include <pugixml.hpp>

RG_REGISTER(Orv_CrossPromotion, RG_METHOD(OpenPromoGame), RG_METHOD(RepeatPromo), RG_METHOD(GetGames))

std::string_view DeveloperName(Developers developer) {
  switch (developer) {
    case Developers::Alder: return "Alder";
    case Developers::Birch: return "Birch";
    case Developers::Cedar: return "Cedar";
    case Developers::Dogwood: return "Dogwood";
    case Developers::Elder: return "Elder";
  }
  return "";
}

namespace {

constexpr const char* kListFolder = "CrossPromotion/Developers/";
constexpr const char* kIconFolder = "CrossPromotion/Icons/";

// A store id names a package: it becomes part of a web address and of a resource path, so
// nothing else may pass (no '/', '&', '?', spaces...).
bool IsBundleId(std::string_view id) {
  if (id.empty() || id.size() > 200) return false;
  for (char c : id) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
    if (!plain) return false;
  }
  return id.front() != '.';
}

}  // namespace

std::string Orv_CrossPromotion::StorePage(std::string_view bundleId) {
  return rg::Settings::GetString("PromoStoreUrl", kDefaultStoreUrl) + std::string(bundleId);
}

void Orv_CrossPromotion::Start() {
  if (!Initialized) GetGames();
  if (!EnabePromotion) {
    rg::SetActive(PromotionPanel, false);
    return;
  }
  InvokeRepeating("RepeatPromo", 1.0f, RepeatRate);
  rg::SetActive(PromotionPanel, true);
  if (PromoType == Promo::Frame) {
    rg::SetActive(FramePanel, true);
    rg::SetActive(BannerPanel, false);
  } else if (PromoType == Promo::Banner) {
    rg::SetActive(BannerPanel, true);
    rg::SetActive(FramePanel, false);
  }
}

void Orv_CrossPromotion::GetGames() {
  // Read once per process even when the list is unusable, so its fault is reported once.
  Initialized = true;
  const std::string developer(DeveloperName(Developr));
  const std::string list = kListFolder + developer;
  const std::optional<std::string> text = developer.empty() ? std::nullopt : rg::Resources::LoadText(list);
  if (!text) {
    rg::Log::Warning("Cross promotion: the game list " + list + " is missing; nothing is promoted");
    return;
  }
  DeveloperFile = *text;
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(DeveloperFile.data(), DeveloperFile.size());
  if (!parsed) {
    rg::Log::Warning("Cross promotion: the game list " + list + " is damaged (" + parsed.description() +
                     " at offset " + std::to_string(parsed.offset) + "); nothing is promoted");
    return;
  }
  const pugi::xml_node root = document.last_child();
  if (root.type() != pugi::node_element) {
    rg::Log::Warning("Cross promotion: the game list " + list + " holds no list element; nothing is promoted");
    return;
  }
  int position = 0;
  for (const pugi::xml_node game : root.children()) {
    ++position;
    const std::string entry = "Cross promotion: entry " + std::to_string(position) + " of " + list;
    if (game.type() != pugi::node_element) {
      rg::Log::Warning(entry + " is not a game element; it is left out");
      continue;
    }
    const pugi::xml_node name = game.child("name"), bundle = game.child("bundleid"), app = game.child("appid");
    if (!name || !bundle || !app) {
      rg::Log::Warning(entry + " lacks one of name, bundleid and appid; it is left out");
      continue;
    }
    const std::string bundleId = bundle.text().get();
    if (!IsBundleId(bundleId)) {
      rg::Log::Warning(entry + " has the bundle id '" + bundleId + "', which is no store id; it is left out");
      continue;
    }
    // A name is shown and dumped: one that is not UTF-8 is reported and shown as well as it can be.
    std::string shownName = name.text().get();
    if (!rg::IsUtf8(shownName)) {
      rg::Log::Warning(entry + " has a name that is not UTF-8 text; it is shown with replacement characters");
      shownName = rg::ValidUtf8(shownName);
    }
    // A missing icon is reported by the loader; the game is promoted without a picture.
    std::shared_ptr<rg::Sprite> icon = rg::Sprite::Load(kIconFolder + developer + "/" + bundleId);
    PromoGames.emplace_back(std::move(shownName), std::move(icon), bundleId, app.text().get());
  }
}

void Orv_CrossPromotion::RepeatPromo() {
  if (PromoGames.empty()) return;  // nothing to show, and no page to open
  if (index < 0 || index >= static_cast<int32_t>(PromoGames.size())) index = 0;
  const Games& g = PromoGames[static_cast<size_t>(index)];
  if (PromoType == Promo::Banner) {
    if (rg::Image* icon = Icon_banner.Get()) icon->sprite = g.Icon;
    promoName = g.Name;
    if (rg::Text* name = Name_banner.Get()) name->SetText(g.Name);
  } else if (PromoType == Promo::Frame) {
    if (rg::Image* icon = Icon_frame.Get()) icon->sprite = g.Icon;
    promoName = g.Name;
  }
  promoLink = StorePage(g.BundleID);
  index = index == static_cast<int32_t>(PromoGames.size()) - 1 ? 0 : index + 1;
}

void Orv_CrossPromotion::OpenPromoGame() {
  if (promoLink.empty()) return;
  rg::Url::Open(promoLink);
}
