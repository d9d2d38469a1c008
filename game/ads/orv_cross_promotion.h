// The promotion panel: it shows the games of one developer in turn, one every few seconds, and
// opens the shown game's store page when tapped. The list is an XML text resource per developer
// ("CrossPromotion/Developers/<name>") with one icon per game
// ("CrossPromotion/Icons/<name>/<bundle id>"); it is read once per process and shared by every
// panel, whatever developer a later panel names.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/ui.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class Developers : int32_t { Alder = 0, Birch = 1, Cedar = 2, Dogwood = 3, Elder = 4 };
enum class Promo : int32_t { Banner = 0, Frame = 1 };

// The name of the developer's list resource and icon folder; "" outside the list.
std::string_view DeveloperName(Developers developer);

// One promoted game, as the list describes it.
class Games {
 public:
  Games(std::string name, std::shared_ptr<rg::Sprite> icon, std::string bundleId, std::string appId)
      : Name(std::move(name)), Icon(std::move(icon)), BundleID(std::move(bundleId)), AppID(std::move(appId)) {}

  std::string Name;
  std::shared_ptr<rg::Sprite> Icon;  // null when the icon is missing
  std::string BundleID;
  std::string AppID;  // kept from the list; nothing uses it
};

class Orv_CrossPromotion : public rg::Component {
  RG_COMPONENT(Orv_CrossPromotion, rg::Component)

  // ---- content
  bool EnabePromotion = false;
  Developers Developr = Developers::Alder;
  Promo PromoType = Promo::Banner;
  float RepeatRate = 5.0f;
  rg::Ref<rg::GameObject> PromotionPanel;
  rg::Ref<rg::GameObject> BannerPanel;
  rg::Ref<rg::GameObject> FramePanel;
  rg::Ref<rg::Image> Icon_banner;
  rg::Ref<rg::Image> Icon_frame;
  rg::Ref<rg::Text> Name_banner;

  // ---- shared by every panel of the process
  static inline bool Initialized = false;
  static inline std::vector<Games> PromoGames;

  // Opens the store page of the game shown last; nothing before the first one is shown.
  void OpenPromoGame();
  // Shows the next game; the panel calls it by name on its interval.
  void RepeatPromo();
  // Reads the list of Developr into PromoGames. A list that is missing or damaged, and every
  // entry that cannot be used, is reported in the log and left out.
  void GetGames();

  // The store page of a bundle id: the setting "PromoStoreUrl" (by default the store's
  // app-details address) followed by the id.
  static std::string StorePage(std::string_view bundleId);
  static constexpr const char* kDefaultStoreUrl = "market://details?id=";

  const std::string& shownLink() const { return promoLink; }
  const std::string& shownName() const { return promoName; }

 protected:
  void Start() override;

 private:
  std::string DeveloperFile;
  std::string promoLink;
  std::string promoName;
  int32_t index = 0;
};
