// What a player sees of the stand-in ads: a full-screen panel over every other interface that
// names the service and the placement, with a countdown for videos and a skip or close
// control, and a strip for the banner. It is built with the interface layer, on its own canvas,
// the first time something goes on screen, and it survives scene loads.
//
//   /AdOverlay                       canvas above all others
//     /Panel                         covers the screen while an ad is on it
//       /Service, /Placement, /Countdown
//       /Control                     skip (a playing video) or close
//         /Label
//     /Banner                        the banner, where its position puts it
//       /Label
#include "platform/ads/ad_services.h"
#include "platform/core/transform.h"
#include "platform/ui/shortcut.h"
#include "platform/ui/ui.h"

#include <charconv>
#include <cmath>

namespace rg::ads {
namespace {

constexpr int kSortingOrder = 32000;
constexpr Vec4 kPanelColor{0.05f, 0.05f, 0.08f, 0.96f};
constexpr Vec4 kBannerColor{0.15f, 0.15f, 0.2f, 1.0f};
constexpr Vec4 kControlColor{0.9f, 0.9f, 0.9f, 1.0f};

GameObject* Element(Engine& engine, const char* name, Transform* parent) {
  GameObject* object = engine.CreateObject(name, parent);
  object->AddComponent<RectTransform>();
  return object;
}

Text* AddText(Engine& engine, const char* name, Transform& parent, Vec2 anchor, Vec2 position, Vec2 size,
              int fontSize, const Vec4& color) {
  GameObject* object = Element(engine, name, &parent);
  object->GetComponent<RectTransform>()->Place(anchor, position, size);
  Text* text = object->AddComponent<Text>();
  text->fontSize = fontSize;
  text->alignment = TextAnchor::MiddleCenter;
  text->SetColor(color);
  text->raycastTarget = false;
  return text;
}

// Where a banner position puts the strip: an anchor in the screen, and the strip's pivot there.
Vec2 BannerAnchor(const std::string& position) {
  if (position == "bottom") return {0.5f, 0.0f};
  if (position == "top-left") return {0.0f, 1.0f};
  if (position == "top-right") return {1.0f, 1.0f};
  if (position == "bottom-left") return {0.0f, 0.0f};
  if (position == "bottom-right") return {1.0f, 0.0f};
  if (position == "center") return {0.5f, 0.5f};
  return {0.5f, 1.0f};
}

Vec2 BannerSize(const std::string& size) {
  const Vec2 smart{1280.0f, 50.0f};  // the smart banner spans the screen
  const size_t x = size.find('x');
  if (x == std::string::npos) return smart;
  Vec2 parsed{0.0f};
  const char* end = size.data() + size.size();
  const auto width = std::from_chars(size.data(), size.data() + x, parsed.x);
  const auto height = std::from_chars(size.data() + x + 1, end, parsed.y);
  const bool whole = width.ec == std::errc() && width.ptr == size.data() + x && height.ec == std::errc() && height.ptr == end;
  return whole && parsed.x > 0.0f && parsed.y > 0.0f ? parsed : smart;
}

class OverlayPresenter final : public AdPresenter {
 public:
  explicit OverlayPresenter(AdServices& services) : services_(services) {}

  void Open(const AdOnScreen& ad) override {
    Build();
    service_->SetText(ad.service);
    placement_->SetText(ad.unit.empty() ? ad.placement : ad.placement + "  (" + ad.unit + ")");
    shownSecond_ = -1;
    controlWaiting_ = !ad.waitingForClose;  // forces the label below
    Show(ad);
    panel_->SetActive(true);
  }

  void Update(const AdOnScreen& ad) override {
    if (panel_) Show(ad);
  }

  void Close() override {
    if (GameObject* panel = panel_.Get()) panel->SetActive(false);
  }

  void SetBanner(const BannerOnScreen* banner) override {
    if (!banner) {
      if (GameObject* strip = banner_.Get()) strip->SetActive(false);
      return;
    }
    Build();
    RectTransform* rect = banner_->GetComponent<RectTransform>();
    const Vec2 anchor = BannerAnchor(banner->position);
    rect->Place(anchor, Vec2(0.0f), BannerSize(banner->size));
    bannerLabel_->SetText("AdMob banner " + banner->size);
    banner_->SetActive(true);
  }

 private:
  // Rebuilt when missing: the overlay may have been destroyed with everything else.
  void Build() {
    if (root_ && panel_ && banner_) return;
    if (GameObject* old = root_.Get()) services_.engine().DestroyImmediate(old);
    Engine& engine = services_.engine();
    Engine::BuildScope scope(engine);
    GameObject* root = Element(engine, "AdOverlay", nullptr);
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
    engine.DontDestroyOnLoad(root);
    root_ = root;

    GameObject* panel = Element(engine, "Panel", &root->transform());
    panel->GetComponent<RectTransform>()->Stretch();
    panel->AddComponent<Image>()->SetColor(kPanelColor);  // takes the pointer: nothing below is pressed
    panel->SetActive(false);
    panel_ = panel;
    Transform& p = panel->transform();
    service_ = AddText(engine, "Service", p, {0.5f, 0.5f}, {0.0f, 120.0f}, {900.0f, 80.0f}, 48, Colors::white);
    placement_ = AddText(engine, "Placement", p, {0.5f, 0.5f}, {0.0f, 40.0f}, {900.0f, 50.0f}, 24, Colors::white);
    countdown_ = AddText(engine, "Countdown", p, {0.5f, 0.5f}, {0.0f, -40.0f}, {300.0f, 60.0f}, 40, Colors::yellow);

    GameObject* control = Element(engine, "Control", &p);
    control->GetComponent<RectTransform>()->Place({1.0f, 1.0f}, {-110.0f, -50.0f}, {180.0f, 60.0f});
    Image* controlImage = control->AddComponent<Image>();
    controlImage->SetColor(kControlColor);
    Button* button = control->AddComponent<Button>();
    button->targetGraphic = controlImage;
    button->onClick.AddListener([&services = services_] { services.PressControl(); });
    // The game's back action (a pad's B) skips or closes, as a phone's back key would.
    control->AddComponent<Shortcut>()->action = "Back";
    controlLabel_ = AddText(engine, "Label", control->transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {180.0f, 60.0f}, 28,
                            Colors::black);

    GameObject* strip = Element(engine, "Banner", &root->transform());
    strip->AddComponent<Image>()->SetColor(kBannerColor);
    strip->SetActive(false);
    banner_ = strip;
    bannerLabel_ = AddText(engine, "Label", strip->transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {728.0f, 50.0f}, 20,
                           Colors::white);
  }

  // Texts change only when what they say changes: no text is rebuilt every frame.
  void Show(const AdOnScreen& ad) {
    const int second = ad.video && !ad.waitingForClose ? static_cast<int>(std::ceil(ad.remaining)) : 0;
    if (second != shownSecond_) {
      shownSecond_ = second;
      if (Text* countdown = countdown_.Get()) countdown->SetText(second > 0 ? std::to_string(second) : std::string());
    }
    if (ad.waitingForClose != controlWaiting_) {
      controlWaiting_ = ad.waitingForClose;
      if (Text* label = controlLabel_.Get()) label->SetText(ad.video && !ad.waitingForClose ? "Skip" : "Close");
    }
  }

  AdServices& services_;
  Ref<GameObject> root_;
  Ref<GameObject> panel_;
  Ref<GameObject> banner_;
  Ref<Text> service_;
  Ref<Text> placement_;
  Ref<Text> countdown_;
  Ref<Text> controlLabel_;
  Ref<Text> bannerLabel_;
  int shownSecond_ = -1;
  bool controlWaiting_ = false;
};

}  // namespace

std::unique_ptr<AdPresenter> MakeDefaultPresenter(AdServices& services) {
  return std::make_unique<OverlayPresenter>(services);
}

}  // namespace rg::ads
