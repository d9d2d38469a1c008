// The promotion panel: the shared list, the rotation on its interval, the store pages and the
// lists that cannot be used.
#include "game/ads/orv_cross_promotion.h"
#include "platform/io/files.h"
#include "platform/io/resources.h"
#include "platform/io/settings.h"
#include "platform/io/url.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::TestWorld;

namespace {

// A 1x1 PNG, red.
const unsigned char kPixelPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x56, 0xc7, 0x2f,
    0x0d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The values go in as given, with no escaping, so a test can hand over a bare '&' or a stray byte
// and have the reader meet it. Tests that don't care about the app id get "1".
std::string Game(const std::string& name, const std::string& bundle, const std::string& app = "1") {
  return "<game><name>" + name + "</name><bundleid>" + bundle + "</bundleid><appid>" + app + "</appid></game>";
}

// The list and its Initialized flag are static, so they outlive a panel and a test. The fixture
// resets both before and after each test and points the resources at a folder of its own.
class CrossPromotion : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = world.dataDir() + "/resources";
    rg::Resources::SetRoot(root_);
    Orv_CrossPromotion::Initialized = false;
    Orv_CrossPromotion::PromoGames.clear();
  }
  void TearDown() override {
    rg::Resources::SetRoot(saved_);
    Orv_CrossPromotion::Initialized = false;
    Orv_CrossPromotion::PromoGames.clear();
  }

  // A failed ASSERT here ends only this helper, not the test that called it; the test goes on
  // without the list.
  void List(const std::string& developer, const std::string& text) {
    std::filesystem::create_directories(root_ + "/CrossPromotion/Developers");
    ASSERT_TRUE(rg::WriteFileAtomic(root_ + "/CrossPromotion/Developers/" + developer + ".xml", text));
  }
  void Icon(const std::string& developer, const std::string& bundle) {
    const std::string folder = root_ + "/CrossPromotion/Icons/" + developer;
    std::filesystem::create_directories(folder);
    // The size is passed along because the picture has zero bytes in it; a string built from the
    // pointer alone would stop at the first of them.
    ASSERT_TRUE(rg::WriteFileAtomic(folder + "/" + bundle + ".png",
                                    std::string(reinterpret_cast<const char*>(kPixelPng), sizeof(kPixelPng))));
  }
  void ThreeGames() {
    List("Alder", "<?xml version=\"1.0\"?>\n<!-- the studio's friends -->\n<games>\n  " + Game("One", "com.a.one") +
                      "\n  " + Game("Two", "com.a.two") + "\n  " + Game("Three", "com.a.three") + "\n</games>\n");
    for (const char* bundle : {"com.a.one", "com.a.two", "com.a.three"}) Icon("Alder", bundle);
  }

  struct Panel {
    Orv_CrossPromotion* promo;
    rg::GameObject* panel;
    rg::GameObject* banner;
    rg::GameObject* frame;
    rg::Image* bannerIcon;
    rg::Image* frameIcon;
    rg::Text* name;
  };
  Panel Make(Developers developer, Promo type = Promo::Banner, bool enabled = true) {
    rg::Engine& e = world.engine();
    // The scope lasts until the function returns, so the fields below are all set before it
    // closes; the component is added first and only then given its settings.
    rg::Engine::BuildScope scope(e);
    Panel p{};
    p.panel = e.CreateObject("PromotionPanel");
    p.banner = e.CreateObject("BannerPanel", &p.panel->transform());
    p.frame = e.CreateObject("FramePanel", &p.panel->transform());
    p.bannerIcon = e.CreateObject("Icon", &p.banner->transform())->AddComponent<rg::Image>();
    p.frameIcon = e.CreateObject("Icon", &p.frame->transform())->AddComponent<rg::Image>();
    p.name = e.CreateObject("Name", &p.banner->transform())->AddComponent<rg::Text>();
    p.promo = p.panel->AddComponent<Orv_CrossPromotion>();
    p.promo->EnabePromotion = enabled;
    p.promo->Developr = developer;
    p.promo->PromoType = type;
    // The tests count on this interval: the first game shows about one second in and the next ones
    // follow five seconds apart.
    p.promo->RepeatRate = 5.0f;
    p.promo->PromotionPanel = p.panel;
    p.promo->BannerPanel = p.banner;
    p.promo->FramePanel = p.frame;
    p.promo->Icon_banner = p.bannerIcon;
    p.promo->Icon_frame = p.frameIcon;
    p.promo->Name_banner = p.name;
    return p;
  }

  TestWorld world{0.05f};  // 20 frames a second
  std::string root_;
  // Read while the fixture is constructed, which comes before SetUp moves the root, so TearDown
  // and the test of the shipped lists can go back to the earlier folder.
  std::string saved_ = rg::Resources::Root();
};

TEST_F(CrossPromotion, TheGamesTakeTurnsOnTheIntervalAndWrapAround) {
  ThreeGames();
  Panel p = Make(Developers::Alder);
  // One frame is enough to read the list and pick the layout, but no game is shown yet: the name
  // is still empty.
  world.Frame();
  ASSERT_EQ(Orv_CrossPromotion::PromoGames.size(), 3u);
  EXPECT_TRUE(p.banner->activeSelf());
  EXPECT_FALSE(p.frame->activeSelf());
  EXPECT_EQ(p.name->text(), "");
  // Each `after` counts from the step before, not from the start: the checks fall at about 1, 6,
  // 11 and 16 seconds. The third and last game has its turn at 11, so the fourth check finds the
  // first game again.
  const struct {
    double after;
    size_t game;
    const char* name;
  } steps[] = {{1.0, 0, "One"}, {5.0, 1, "Two"}, {5.0, 2, "Three"}, {5.0, 0, "One"}};
  for (const auto& step : steps) {
    world.Seconds(step.after);
    EXPECT_EQ(p.name->text(), step.name);
    EXPECT_EQ(p.promo->shownName(), step.name);
    ASSERT_TRUE(p.bannerIcon->sprite) << step.name;
    EXPECT_EQ(p.bannerIcon->sprite, Orv_CrossPromotion::PromoGames[step.game].Icon);
  }
  EXPECT_EQ(p.promo->shownLink(), "market://details?id=com.a.one");
  EXPECT_EQ(Orv_CrossPromotion::PromoGames[1].AppID, "1");
}

TEST_F(CrossPromotion, TheFrameLayoutShowsOnlyTheIcon) {
  ThreeGames();
  Panel p = Make(Developers::Alder, Promo::Frame);
  world.Seconds(1.1);
  EXPECT_TRUE(p.frame->activeSelf());
  EXPECT_FALSE(p.banner->activeSelf());
  EXPECT_EQ(p.frameIcon->sprite, Orv_CrossPromotion::PromoGames[0].Icon);
  EXPECT_FALSE(p.bannerIcon->sprite);
  EXPECT_EQ(p.name->text(), "");
  // The label keeps its empty text in this layout, yet the panel still knows the game's name, so
  // shownName does not depend on the label.
  EXPECT_EQ(p.promo->shownName(), "One");
}

TEST_F(CrossPromotion, ATapOpensTheStorePageOfTheGameShownAndNothingBefore) {
  ThreeGames();
  rg::Settings::SetString("PromoStoreUrl", "https://store.example/details?id=");
  Panel p = Make(Developers::Alder);
  world.Frame();
  const size_t opened = rg::Url::Opened().size();
  p.promo->OpenPromoGame();
  EXPECT_EQ(rg::Url::Opened().size(), opened) << "no game shown yet";
  // With the frame above this makes about six seconds: One came up at about one second and Two
  // five seconds later, so the tap must open Two.
  world.Seconds(6.0);
  p.promo->OpenPromoGame();
  ASSERT_EQ(rg::Url::Opened().size(), opened + 1);
  EXPECT_EQ(rg::Url::Opened().back(), "https://store.example/details?id=com.a.two");
}

TEST_F(CrossPromotion, TheListIsReadOnceAndSharedByEveryPanel) {
  ThreeGames();
  List("Birch", "<games>" + Game("Other", "com.b.other") + "</games>");
  Panel first = Make(Developers::Alder);
  // This frame lets the first panel load Alder's list before the second panel exists; without it,
  // which list is loaded would depend on the order the two start in.
  world.Frame();
  Panel second = Make(Developers::Birch);
  world.Seconds(1.1);
  EXPECT_EQ(first.name->text(), "One");
  // The second panel begins with the first game too, although the other panel has already had its
  // first turn, so the place in the rotation is not shared.
  EXPECT_EQ(second.name->text(), "One") << "the list of the panel that started first";
  EXPECT_EQ(Orv_CrossPromotion::PromoGames.size(), 3u);
}

TEST_F(CrossPromotion, ADisabledPromotionHidesThePanelButStillReadsTheList) {
  ThreeGames();
  Panel p = Make(Developers::Alder, Promo::Banner, false);
  world.Frame();
  EXPECT_FALSE(p.panel->activeSelf());
  EXPECT_FALSE(p.promo->IsInvoking("RepeatPromo"));
  EXPECT_TRUE(Orv_CrossPromotion::Initialized);
  EXPECT_EQ(Orv_CrossPromotion::PromoGames.size(), 3u);
}

TEST_F(CrossPromotion, UnusableListsAndEntriesAreReportedAndLeftOut) {
  // `games` counts the entries kept, not those written: the path case lists two and keeps one. A
  // game without an icon is reported but kept, so that case expects 1.
  const struct {
    const char* label;
    std::string list;  // empty: no list at all
    size_t games;
    const char* message;
  } cases[] = {
      {"missing", "", 0, "the game list CrossPromotion/Developers/Alder is missing"},
      {"not xml", "<games><game><name>One</name>", 0, "CrossPromotion/Developers/Alder is damaged"},
      {"no element", " \n ", 0, "CrossPromotion/Developers/Alder holds no list element"},
      {"text alone", "<?xml version=\"1.0\"?>\njust text", 0, "CrossPromotion/Developers/Alder holds no list element"},
      {"text before the list", "stray <games>" + Game("Two", "com.a.two") + "</games>", 1,
       "CrossPromotion/Developers/Alder has text before its list element"},
      {"no bundle id", "<games><game><name>A</name><appid>1</appid></game>" + Game("Two", "com.a.two") + "</games>", 1,
       "entry 1 of CrossPromotion/Developers/Alder lacks one of name, bundleid and appid"},
      {"path in the id", "<games>" + Game("Sneaky", "../../secret") + Game("Two", "com.a.two") + "</games>", 1,
       "has the bundle id '../../secret', which is no store id"},
      {"query in the id", "<games>" + Game("Sneaky", "com.a&referrer=x") + "</games>", 0, "which is no store id"},
      {"text between games", "<games>stray" + Game("Two", "com.a.two") + "</games>", 1, "is not a game element"},
      {"icon missing", "<games>" + Game("NoIcon", "com.a.noicon") + "</games>", 1, "com.a.noicon"},
      {"an element after the list", "<games>" + Game("Two", "com.a.two") + "</games>\n<more>" + Game("X", "com.a.x") + "</more>\n",
       1, "CrossPromotion/Developers/Alder has the element <more> after its list element; it is left out"},
      {"text after the list", "<games>" + Game("Two", "com.a.two") + "</games> stray", 1,
       "CrossPromotion/Developers/Alder has text after its list element"},
      {"an empty list", "<?xml version=\"1.0\"?>\n<games>\n  <!-- none yet -->\n</games>\n", 0,
       "CrossPromotion/Developers/Alder holds no game that can be promoted"},
      {"no usable game", "<games>" + Game("Sneaky", "com.a&x") + "</games>", 0, "holds no game that can be promoted"},
      {"a name that is not UTF-8", "<games>" + Game("Tw\xffo", "com.a.two") + "</games>", 1,
       "entry 1 of CrossPromotion/Developers/Alder has a name that is not UTF-8 text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this reset the first case's list would count as loaded and no later list would be
    // read.
    Orv_CrossPromotion::Initialized = false;
    Orv_CrossPromotion::PromoGames.clear();
    // Takes away the last case's list and icons, so it must come before List and Icon write the
    // new ones. Only com.a.two gets an icon, which is what the case of the missing icon relies on.
    std::filesystem::remove_all(root_);
    if (!c.list.empty()) List("Alder", c.list);
    Icon("Alder", "com.a.two");
    world.log().Clear();
    Panel p = Make(Developers::Alder);
    world.Seconds(1.1);
    EXPECT_EQ(Orv_CrossPromotion::PromoGames.size(), c.games);
    EXPECT_TRUE(world.log().Contains(c.message)) << world.log().Joined();
    if (c.games == 0) {
      const size_t opened = rg::Url::Opened().size();
      p.promo->OpenPromoGame();
      EXPECT_EQ(rg::Url::Opened().size(), opened) << "nothing shown, nothing to open";
    } else {
      EXPECT_FALSE(p.promo->shownLink().empty());
    }
    // A panel left over would go on running beside the next case's panel, and could write to the
    // log that case checks.
    world.engine().DestroyImmediate(p.panel);
  }
  // Depends on the UTF-8 case being the last row, since destroying the panel leaves the shared
  // list in place. The bad byte 0xFF comes back as EF BF BD, the UTF-8 form of the replacement
  // character U+FFFD.
  EXPECT_EQ(Orv_CrossPromotion::PromoGames.front().Name, "Tw\xEF\xBF\xBDo") << "the last list, shown as well as it can be";
}

// Each value is the element's whole text, as written: a comment, a character section or an
// inner element does not cut it short.
TEST_F(CrossPromotion, AGamesValuesAreTheWholeTextOfTheirElements) {
  List("Alder", "<games>\n"
                "  <game><name>Robot <!-- working title --> Wars</name><bundleid>com.a.two</bundleid>"
                "<appid>12<!-- x -->34</appid></game>\n"
                "  <game><name><![CDATA[Fish & Chips]]> <i>Deluxe</i> &amp; more</name>"
                "<bundleid><!-- the store's id -->com.a.three</bundleid><appid>5</appid></game>\n"
                "</games>\n");
  Icon("Alder", "com.a.two");
  Icon("Alder", "com.a.three");
  Panel p = Make(Developers::Alder);
  world.Frame();
  ASSERT_EQ(Orv_CrossPromotion::PromoGames.size(), 2u) << world.log().Joined();
  // Two spaces: the one before the comment and the one after it both stay.
  EXPECT_EQ(Orv_CrossPromotion::PromoGames[0].Name, "Robot  Wars");
  EXPECT_EQ(Orv_CrossPromotion::PromoGames[0].AppID, "1234");
  // The name is put together from the character section, the space after it, the text of the inner
  // element and the decoded ampersand with the word behind it.
  EXPECT_EQ(Orv_CrossPromotion::PromoGames[1].Name, "Fish & Chips Deluxe & more");
  EXPECT_EQ(Orv_CrossPromotion::PromoGames[1].BundleID, "com.a.three");
  EXPECT_EQ(world.log().Count("Cross promotion"), 0) << world.log().Joined();
  world.Seconds(1.1);
  EXPECT_EQ(p.promo->shownName(), "Robot  Wars");
}

TEST_F(CrossPromotion, TheShippedListsAreWholeAndEveryGameHasItsIcon) {
  // SetUp has moved the root to the test's own folder; this goes back to where the lists that ship
  // with the game are read.
  rg::Resources::SetRoot(saved_);
  for (const Developers developer :
       {Developers::Alder, Developers::Birch, Developers::Cedar, Developers::Dogwood, Developers::Elder}) {
    SCOPED_TRACE(std::string(DeveloperName(developer)));
    Orv_CrossPromotion::Initialized = false;
    Orv_CrossPromotion::PromoGames.clear();
    world.log().Clear();
    Panel p = Make(developer);
    world.Frame();
    EXPECT_GE(Orv_CrossPromotion::PromoGames.size(), 3u);
    for (const Games& g : Orv_CrossPromotion::PromoGames) EXPECT_TRUE(g.Icon) << g.BundleID;
    EXPECT_EQ(world.log().Count("Cross promotion"), 0) << world.log().Joined();
    world.engine().DestroyImmediate(p.panel);
  }
}

}  // namespace
