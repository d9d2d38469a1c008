#include "game/ads/orv_cross_promotion.h"

#include "platform/core/log.h"
#include "platform/core/utf8.h"
#include "platform/io/resources.h"
#include "platform/io/settings.h"
#include "platform/io/url.h"

#include <pugixml.hpp>

RG_REGISTER(Orv_CrossPromotion, RG_METHOD(OpenPromoGame), RG_METHOD(RepeatPromo), RG_METHOD(GetGames))

std::string_view DeveloperName(Developers developer) {
  // There is no default case, so a number outside the enumeration, as content could hold, falls
  // through to the empty name.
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
  // Only ASCII passes: each byte of an accented letter falls outside these ranges. The length
  // limit and the ban on a leading dot apply on top, so "com.acme.game" passes, while "..", "a/b"
  // and "" do not.
  if (id.empty() || id.size() > 200) return false;
  for (char c : id) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
    if (!plain) return false;
  }
  return id.front() != '.';
}

bool IsBlank(const pugi::xml_node node) {
  if (node.type() != pugi::node_pcdata) return false;
  for (const char* c = node.value(); *c; ++c)
    if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r') return false;
  return true;
}

// The element's whole text, as its text content: every piece of text inside it in document
// order, across comments and nested elements, so that a comment inside a name does not cut it.
std::string WholeText(const pugi::xml_node element) {
  std::string text;
  for (pugi::xml_node node = element.first_child(); node;) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && node != element && !node.next_sibling()) node = node.parent();
    if (!node || node == element) break;
    node = node.next_sibling();
  }
  return text;
}

// How a node that may not stand where it does is named in a report.
std::string Described(const pugi::xml_node node) {
  if (node.type() == pugi::node_element) return std::string("the element <") + node.name() + ">";
  return "text";
}

}  // namespace

std::string Orv_CrossPromotion::StorePage(std::string_view bundleId) {
  // The id is appended without any escaping, which is why GetGames admits only ids that pass
  // IsBundleId. The setting is read on each call, so a change applies from the next game shown.
  return rg::Settings::GetString("PromoStoreUrl", kDefaultStoreUrl) + std::string(bundleId);
}

void Orv_CrossPromotion::Start() {
  if (!Initialized) GetGames();
  if (!EnabePromotion) {
    rg::SetActive(PromotionPanel, false);
    return;
  }
  // The first game appears after one second; until then promoLink is empty and a tap opens
  // nothing.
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
  // Whitespace is kept so that a game's text is taken as written; blank text between the
  // elements is skipped below. Read as a fragment, text outside the list element is kept too,
  // so that it can be reported instead of silently dropped.
  const pugi::xml_parse_result parsed = document.load_buffer(
      DeveloperFile.data(), DeveloperFile.size(), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment);
  if (!parsed) {
    rg::Log::Warning("Cross promotion: the game list " + list + " is damaged (" + parsed.description() +
                     " at offset " + std::to_string(parsed.offset) + "); nothing is promoted");
    return;
  }
  // The list is the document's element; the parser takes several top-level elements, but
  // nothing may follow the list, and what does is reported rather than read in its place.
  pugi::xml_node root;
  for (const pugi::xml_node node : document.children()) {
    const bool significant = node.type() == pugi::node_element ||
                             ((node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) && !IsBlank(node));
    if (!significant) continue;
    if (!root && node.type() == pugi::node_element) {
      root = node;
    } else {
      rg::Log::Warning("Cross promotion: the game list " + list + " has " + Described(node) +
                       (root ? " after" : " before") + " its list element; it is left out");
    }
  }
  if (!root) {
    rg::Log::Warning("Cross promotion: the game list " + list + " holds no list element; nothing is promoted");
    return;
  }
  int position = 0;
  for (const pugi::xml_node game : root.children()) {
    if (IsBlank(game)) continue;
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
    const std::string bundleId = WholeText(bundle);
    if (!IsBundleId(bundleId)) {
      rg::Log::Warning(entry + " has the bundle id '" + bundleId + "', which is no store id; it is left out");
      continue;
    }
    // A name is shown and dumped: one that is not UTF-8 is reported and shown as well as it can be.
    std::string shownName = WholeText(name);
    if (!rg::IsUtf8(shownName)) {
      rg::Log::Warning(entry + " has a name that is not UTF-8 text; it is shown with replacement characters");
      shownName = rg::ValidUtf8(shownName);
    }
    // A missing icon is reported by the loader; the game is promoted without a picture.
    std::shared_ptr<rg::Sprite> icon = rg::Sprite::Load(kIconFolder + developer + "/" + bundleId);
    PromoGames.emplace_back(std::move(shownName), std::move(icon), bundleId, WholeText(app));
  }
  if (PromoGames.empty())
    rg::Log::Warning("Cross promotion: the game list " + list + " holds no game that can be promoted; nothing is promoted");
}

void Orv_CrossPromotion::RepeatPromo() {
  if (PromoGames.empty()) return;  // nothing to show, and no page to open
  // Keeps the access below within the list whatever value index holds.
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
  // Moves on after showing, so index names the next game: with three games it runs 0, 1, 2 and
  // back to 0.
  index = index == static_cast<int32_t>(PromoGames.size()) - 1 ? 0 : index + 1;
}

void Orv_CrossPromotion::OpenPromoGame() {
  if (promoLink.empty()) return;
  rg::Url::Open(promoLink);
}
