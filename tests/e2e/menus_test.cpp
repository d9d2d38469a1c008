// The player's path through the front end, driven by scripts and read from the dump.
#include "platform/io/files.h"
#include "tests/support/scripted_session.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

using Json = nlohmann::json;
using testing_support::RunGame;

namespace {

class FrontEnd : public testing_support::ScriptedSession {
 protected:
  // Runs one script, with `extra` carrying options such as the scene to start in. Runs made in one
  // test share the data folder, so a later run goes on from the coins, levels and settings that an
  // earlier one saved; several tests below depend on that.
  testing_support::GameRun Play(const std::string& script, std::vector<std::string> extra = {}) {
    return RunScript(script, {}, std::move(extra));
  }
};

// No scene is given, so the game starts on the splash. The first dump falls at 1.5 seconds, while
// the splash is up, and the second at 4.5 seconds, when the menu has replaced it by itself.
TEST_F(FrontEnd, FromTheSplashThroughTheMenuToTheLevelMap) {
  const auto run = Play("wait 1.5\n"
                        "dump " + File("splash.json") + "\n"
                        "wait 3\n"
                        "dump " + File("menu.json") + "\n"
                        "click /Canvas/PlayBtn\n"
                        "frames 2\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const Json splash = Read("splash.json");
  EXPECT_EQ(splash["scene"], "SplashScreen");
  EXPECT_TRUE(Shown(splash, "/Canvas/GameLogo"));
  EXPECT_TRUE(splash["game"]["Initialized"].get<bool>()) << "progress is loaded before the menu";

  const Json menu = Read("menu.json");
  EXPECT_EQ(menu["scene"], "MainMenu");
  EXPECT_TRUE(Shown(menu, "/Canvas/GDPR")) << "a new player is asked for consent";
  EXPECT_FALSE(Shown(menu, "/Canvas/HelpScreen"));
  EXPECT_FALSE(Shown(menu, "/Canvas/ExitDialogue"));
  EXPECT_TRUE((*Object(menu, "/Canvas/RateBtn"))["ui"]["interactable"].get<bool>());
  EXPECT_EQ((*Object(menu, "/Canvas/PromotionPanel/BannerPanel/Name"))["ui"]["text"], "Mech Arena");

  // The script does not name dump.json: it holds the state at the script's end, here two frames
  // after the press on the play button.
  const Json dump = Read("dump.json");
  EXPECT_EQ(dump["scene"], "LevelSelection");
  EXPECT_TRUE((*Object(dump, "/Canvas/LevelsPanel/1"))["ui"]["interactable"].get<bool>());
  EXPECT_FALSE((*Object(dump, "/Canvas/LevelsPanel/2"))["ui"]["interactable"].get<bool>()) << "a new save opens level 1";
  EXPECT_TRUE(Shown(dump, "/Canvas/LevelsPanel/2/Lock"));
  // The first and the last place of the text are the same when the transcript has it no more than
  // once; a second load of the save on the way through three scenes would set them apart.
  EXPECT_EQ(run.out.find("New Game Creation Successful"), run.out.rfind("New Game Creation Successful"))
      << "the save is read once";
}

TEST_F(FrontEnd, ConsentIsSavedAndTheElementGoesOnTheNextVisit) {
  // The dump right after the press still shows the consent element, as the press itself does not
  // remove it. Loading the menu again is what makes it read the saved answer and leave the element
  // out.
  const auto run = Play("frames 2\n"
                        "click /Canvas/GDPR/AcceptBtn\n"
                        "dump " + File("same.json") + "\n"
                        "scene MainMenu\n"
                        "frames 2\n",
                        {"--scene", "MainMenu"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Shown(Read("same.json"), "/Canvas/GDPR"));
  EXPECT_FALSE(Shown(Read("dump.json"), "/Canvas/GDPR"));
  // A missing file becomes the text "null", which parses to a JSON null whose member is null too,
  // so the comparison fails with a plain message and no exception.
  EXPECT_EQ(Json::parse(rg::ReadTextFile(File("data/SavedGame.json")).value_or("null"))["GDPR"], true);
}

TEST_F(FrontEnd, TheBackKeyOpensTheExitDialogueOnAPhoneOnly) {
  // The key is held for three frames and then released, so the game sees a full press before the
  // final dump.
  const std::string script = "frames 2\nkey Escape down\nframes 3\nkey Escape up\nframes 2\n";
  auto run = Play(script, {"--scene", "MainMenu", "--platform", "android"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Shown(Read("dump.json"), "/Canvas/ExitDialogue"));
  // The same script without the phone platform must leave the dialogue shut, which shows that the
  // platform decides and not the key alone.
  run = Play(script, {"--scene", "MainMenu"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(Shown(Read("dump.json"), "/Canvas/ExitDialogue"));

  // The third run goes on from the opened dialogue and confirms it. The five seconds leave time
  // for the quit to be requested, and the transcript is where it shows.
  run = Play(script + "click /Canvas/ExitDialogue/YesBtn\nwait 5\n", {"--scene", "MainMenu", "--platform", "android"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Application quit requested"), std::string::npos) << run.out;
}

TEST_F(FrontEnd, OnePressOfTheBackKeyOnTheMapReturnsToTheMenuAndActsNoFurther) {
  // Held for a second: the menu it returns to must not take the same press as its own.
  const auto run = Play("frames 2\nkey Escape down\nwait 1\ndump " + File("held.json") +
                            "\nkey Escape up\nframes 3\n",
                        {"--scene", "LevelSelection", "--platform", "android"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The first dump is taken with the key still down after a second, the second after its release.
  // A menu that took the held press for a new one would show the exit dialogue in at least one of
  // them.
  for (const char* name : {"held.json", "dump.json"}) {
    SCOPED_TRACE(name);
    const Json dump = Read(name);
    EXPECT_EQ(dump["scene"], "MainMenu");
    EXPECT_FALSE(Shown(dump, "/Canvas/ExitDialogue"));
  }
}

TEST_F(FrontEnd, TheMenusLinksOpenTheStudiosPagesAndThePromotedGame) {
  // The links are pressed in a single run, and the addresses are then looked up in the transcript
  // one by one, so a failure names the link that did not open.
  const auto run = Play("frames 2\n"
                        "click /Canvas/PrivacyBtn\n"
                        "click /Canvas/GDPR/TermsBtn\n"
                        "click /Canvas/MoreFunBtn\n"
                        "wait 1.5\n"
                        "click /Canvas/PromotionPanel\n",
                        {"--scene", "MainMenu"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* url : {"https://robotgame.example/privacy", "https://robotgame.example/terms",
                          "market://search?q=pub:RobotGameStudio", "market://details?id=com.alder.mecharena"})
    EXPECT_NE(run.out.find(std::string("Opening URL: ") + url), std::string::npos) << url << "\n" << run.out;
}

TEST_F(FrontEnd, EveryControlOfTheMenuCanBePressedAsLaidOut) {
  // A press is refused when another element covers the control: this walks the whole menu.
  const auto run = Play("frames 2\n"
                        "click /Canvas/HelpBtn\n"
                        "click /Canvas/HelpScreen/CloseBtn\n"
                        "click /Canvas/GDPR/PrivacyBtn\n"
                        "click /Canvas/GDPR/AcceptBtn\n"
                        "click /Canvas/ResetBtn\n"
                        "click /Canvas/ResetDialogue/NoBtn\n"
                        "click /Canvas/ResetBtn\n"
                        "click /Canvas/ResetDialogue/YesBtn\n"
                        "click /Canvas/RateBtn\n"
                        "click /RatePopup/Panel/LaterBtn\n"
                        "click /Canvas/ExitBtn\n"
                        "click /Canvas/ExitDialogue/NoBtn\n"
                        "click /Canvas/ExitBtn\n"
                        "click /Canvas/ExitDialogue/YesBtn\n"
                        "frames 5\n",
                        {"--scene", "MainMenu"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Application quit requested"), std::string::npos) << run.out;
  const Json save = Json::parse(rg::ReadTextFile(File("data/SavedGame.json")).value_or("null"));
  // The consent had been set to true earlier in the run, so false here shows that the confirmed
  // reset rewrote the save, while the declined one before it ended nothing.
  EXPECT_EQ(save["GDPR"], false) << "the reset came after the consent";
}

TEST_F(FrontEnd, FromTheMenuThroughTheMapAndTheShowroomIntoTheChosenLevelWithTheBoughtRobot) {
  // A won level 1 opens level 2 and pays the 1000 coins that the second robot costs.
  auto run = Play("wait 4.1\nclick /Canvas/StartingPanel/SkipBtn\nsend /Demo TaskComplete\nsend /Demo TaskComplete\nwait 4\n",
                  {"--scene", "GamePlay", "--level", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The second run needs this win: without it level 2 stays locked and the robot cannot be paid
  // for, and the failures further down would only hide the cause.
  ASSERT_NE(run.out.find("Level 1 won"), std::string::npos) << run.out;

  // The second run starts on the menu with the first run's save: 1000 coins and level 2 open. It
  // chooses level 2 on the map, steps to the second robot, buys it and starts the level, with a
  // dump at each stop.
  run = Play("frames 2\n"
             "click /Canvas/PlayBtn\n"
             "frames 2\n"
             "dump " + File("map.json") + "\n"
             "click /Canvas/LevelsPanel/2\n"
             "wait 3.5   # the map's loading sequence waits three seconds\n"
             "dump " + File("showroom.json") + "\n"
             "click /Canvas/NextBtn\n"
             "click /Canvas/buyWithCashBtn\n"
             "wait 2.5   # the purchase's message, then the refresh\n"
             "dump " + File("bought.json") + "\n"
             "click /Canvas/PlayBtn\n"
             "wait 1.5\n",
             {"--scene", "MainMenu"});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const Json map = Read("map.json");
  EXPECT_EQ(map["scene"], "LevelSelection");
  EXPECT_TRUE((*Object(map, "/Canvas/LevelsPanel/2"))["ui"]["interactable"].get<bool>());
  // One win opens one level, so level 3 must still refuse a press.
  EXPECT_FALSE((*Object(map, "/Canvas/LevelsPanel/3"))["ui"]["interactable"].get<bool>());
  EXPECT_TRUE(Shown(map, "/Players/Player1")) << "the robot played last stands on the map";

  const Json showroom = Read("showroom.json");
  EXPECT_EQ(showroom["scene"], "PlayerSelection");
  EXPECT_EQ(showroom["game"]["CurrentLevel"], 2);
  EXPECT_EQ((*Object(showroom, "/Canvas/Coins/TotalcashText"))["ui"]["text"], "1000");
  // The showroom opens on the first robot, which has none before it to go back to.
  EXPECT_FALSE(Shown(showroom, "/Canvas/PrevBtn"));

  const Json bought = Read("bought.json");
  // The price took the whole sum, 1000 - 1000 = 0. The price label keeps its 1000 after the sale,
  // while the play button takes the place of the buy button.
  EXPECT_EQ((*Object(bought, "/Canvas/Coins/TotalcashText"))["ui"]["text"], "0");
  EXPECT_EQ((*Object(bought, "/Canvas/Price/CarPriceCoins"))["ui"]["text"], "1000");
  EXPECT_TRUE(Shown(bought, "/Canvas/PlayBtn"));
  EXPECT_FALSE(Shown(bought, "/Canvas/buyWithCashBtn"));

  const Json dump = Read("dump.json");
  EXPECT_EQ(dump["scene"], "GamePlay");
  EXPECT_EQ(dump["game"]["CurrentLevel"], 2);
  // CurrentPlayer counts from one but the save's list from zero, so robot 2 here is players[1]
  // below.
  EXPECT_EQ(dump["game"]["CurrentPlayer"], 2);
  EXPECT_TRUE(Shown(dump, "/PlayerBody2"));
  EXPECT_FALSE(Shown(dump, "/PlayerBody1"));
  EXPECT_EQ(dump["save"]["Coins"], 0);
  EXPECT_EQ(dump["save"]["players"][1]["Locked"], false);
}

TEST_F(FrontEnd, EveryPressOfFreeCoinsPlaysAVideoThatPaysOrSaysThatNoneIsAvailable) {
  // The presses alternate between the sequence's two services; each must pay.
  std::string presses = "wait 1\n";
  // Seven seconds let a video run to its end and pay before the next press. Each one pays 500, so
  // three presses make 1500; a service that did not pay would leave 1000 or less.
  for (int i = 0; i < 3; ++i) presses += "click /Canvas/RewardedVideoBtn\nwait 7\n";
  auto run = Play(presses, {"--scene", "PlayerSelection"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Save()["Coins"], 1500) << run.out;
  EXPECT_EQ((*Object(Dump(), "/Canvas/Coins/TotalcashText"))["ui"]["text"], "1500");
  EXPECT_FALSE(Shown(Dump(), "/Canvas/NoVideoPnl"));

  // With this option no ad service has a video to offer. Two presses are made, so that both
  // services of the sequence get their turn, and each must give the player an answer.
  run = Play("wait 1\nclick /Canvas/RewardedVideoBtn\nwait 3\nclick /Canvas/RewardedVideoBtn\nframes 2\n",
             {"--scene", "PlayerSelection", "--ads", "*:fill=false"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Shown(Dump(), "/Canvas/NoVideoPnl"));
  const size_t first = run.out.find("No video is available now");
  ASSERT_NE(first, std::string::npos) << run.out;
  // The search goes on from one character after the first hit, so it finds only a second message
  // and not the first again.
  EXPECT_NE(run.out.find("No video is available now", first + 1), std::string::npos) << "the second press says so too";
  // The 1500 coins come from the run before, as both use the same save.
  EXPECT_EQ(Save()["Coins"], 1500) << "nothing shown, nothing paid";
}

TEST_F(FrontEnd, AWonLevelCountsAsAGoodMomentToAskForARatingAndALostOneDoesNot) {
  const std::string start = "wait 4.1\nclick /Canvas/StartingPanel/SkipBtn\n";
  // Reads the settings file afresh on each call, since every run may rewrite it. A file that is
  // not there yet, or one without the counter, counts as no events.
  auto events = [&] {
    const Json settings = Read("data/settings.json");
    return settings.is_object() ? settings.value("NrOfEvents", 0) : 0;
  };
  auto run = Play(start + "send /Demo GameLoose\nwait 4\n", {"--scene", "GamePlay", "--level", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The lost level is played first, while the counter is still untouched, so zero shows that the
  // defeat added nothing.
  EXPECT_EQ(events(), 0);
  // The settings last from run to run, so the counter must read 1 after the first win and 2 after
  // the second. Winning the same level again counts as well.
  for (int won = 1; won <= 2; ++won) {
    run = Play(start + "send /Demo TaskComplete\nsend /Demo TaskComplete\nwait 4\n", {"--scene", "GamePlay", "--level", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(events(), won);
  }
}

TEST_F(FrontEnd, ABoughtRobotAndItsPriceAreSavedTogetherAtOnce) {
  auto run = Play("wait 4.1\nclick /Canvas/StartingPanel/SkipBtn\nsend /Demo TaskComplete\nsend /Demo TaskComplete\nwait 4\n",
                  {"--scene", "GamePlay", "--level", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The purchase below costs exactly this sum, so the balance must be right before it is made.
  ASSERT_EQ(Save()["Coins"], 1000);
  // The game closes a moment after the purchase, before the screen refreshes.
  run = Play("frames 2\nclick /Canvas/NextBtn\nclick /Canvas/buyWithCashBtn\nframes 3\n", {"--scene", "PlayerSelection"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json save = Save();
  // Both halves are checked: coins gone with the robot still locked would rob the player, and the
  // robot open with the coins kept would give it away.
  EXPECT_EQ(save["Coins"], 0);
  EXPECT_EQ(save["players"][1]["Locked"], false);
}

TEST_F(FrontEnd, TheShowroomsSoundToggleShowsTheSavedSetting) {
  // The scene is loaded a second time in the same run, so the toggle is built anew and must take
  // its position from the setting and not from its own default.
  const auto run = Play("frames 2\ntoggle /Canvas/MySounds off\nframes 2\ndump " + File("muted.json") +
                            "\nscene PlayerSelection\nframes 2\n",
                        {"--scene", "PlayerSelection"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ((*Object(Read("muted.json"), "/Canvas/MySounds"))["ui"]["isOn"], false);
  const Json dump = Dump();
  EXPECT_EQ((*Object(dump, "/Canvas/MySounds"))["ui"]["isOn"], false) << "the screen opened again";
  // The sound itself must be off as well, not only the toggle's picture of it.
  EXPECT_EQ(dump["audioPaused"], true);
  EXPECT_EQ(Save()["Sound"], false);
}

TEST_F(FrontEnd, AVideoInTheLevelsCoinStorePaysAThousandCoins) {
  // The video is pressed a second after the store opens, because the store's video network needs
  // that time to load.
  const auto run = Play("wait 4.1   # until the briefing can be skipped\n"
                        "click /Canvas/StartingPanel/SkipBtn\n"
                        "click /Canvas/StoreBtn\n"
                        "wait 1\n"
                        "click /Canvas/StorePanel/VideoBtn\n"
                        "wait 8\n",
                        {"--scene", "GamePlay", "--level", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json dump = Read("dump.json");
  // The store's own counter and the one on the level's screen must both follow the payment, as
  // must the save file below. A video here pays 1000, against 500 in the showroom.
  EXPECT_EQ((*Object(dump, "/Canvas/StorePanel/Coins"))["ui"]["text"], "1000");
  EXPECT_EQ((*Object(dump, "/Canvas/TotalCoins"))["ui"]["text"], "1000");
  EXPECT_EQ((*Object(dump, "/Canvas/StorePanel/RocketPack/Price"))["ui"]["text"], "2500");
  EXPECT_EQ(Json::parse(rg::ReadTextFile(File("data/SavedGame.json")).value_or("null"))["Coins"], 1000);
}

TEST_F(FrontEnd, AVideoPressInTheLevelsStoreThatPlaysNothingSaysSoInTheStore) {
  // Two frames are enough after the press: with no video to play, the answer must come at once and
  // in the store itself, where the player is looking.
  const auto run = Play("wait 4.1\n"
                        "click /Canvas/StartingPanel/SkipBtn\n"
                        "click /Canvas/StoreBtn\n"
                        "wait 1\n"
                        "click /Canvas/StorePanel/VideoBtn\n"
                        "frames 2\n",
                        {"--scene", "GamePlay", "--level", "1", "--ads", "*:fill=false"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json dump = Read("dump.json");
  EXPECT_TRUE(Shown(dump, "/Canvas/StorePanel/Message"));
  EXPECT_EQ((*Object(dump, "/Canvas/StorePanel/Message"))["ui"]["text"], "No video is available now");
  // The save must exist and hold a zero: a press that played nothing pays nothing.
  EXPECT_EQ(Save()["Coins"], 0);
}

TEST_F(FrontEnd, TheLevelsStoreSellsArmorPlatingAndTheRocketPackOnceEachForTheirPrice) {
  std::string video;
  // Each video pays 1000 coins, so three make the 3000 from which the 2500 for the rocket pack can
  // be paid.
  for (int i = 0; i < 3; ++i) video += "click /Canvas/StorePanel/VideoBtn\nwait 7\n";
  // The coins run 0, then 3000 after three videos, 500 after the rocket pack, 1500 after one more
  // video and 0 after the armor, which therefore costs 1500. Each refused purchase is tried just
  // before or after a dump that shows the balance unchanged.
  const auto run = Play("wait 4.1\n"
                        "click /Canvas/StartingPanel/SkipBtn\n"
                        "send /PlayerBody1 DamageGot 40\n"
                        "click /Canvas/StoreBtn\n"
                        "wait 1   # the store's video network loads\n"
                        "click /Canvas/StorePanel/RocketPack\n"
                        "dump " + File("short.json") + "\n" + video +
                        "click /Canvas/StorePanel/RocketPack\n"
                        "dump " + File("rockets.json") + "\n"
                        "click /Canvas/StorePanel/RocketPack\n"
                        "click /Canvas/StorePanel/ArmorPlating\n"
                        "dump " + File("still.json") + "\n"
                        "click /Canvas/StorePanel/VideoBtn\nwait 7\n"
                        "click /Canvas/StorePanel/ArmorPlating\n"
                        "dump " + File("armor.json") + "\n"
                        "click /Canvas/StorePanel/CloseBtn\n"
                        "click /Canvas/RobotControls/FireModeBtn\n",
                        {"--scene", "GamePlay", "--level", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Gives the interface part of one object in one dump. It returns a copy, which the lambda's
  // plain auto ensures: a reference would point into the dump that Read made, and that is gone
  // when the call ends.
  auto ui = [&](const char* file, const char* path) { return (*Object(Read(file), path))["ui"]; };
  const char* const kMessage = "/Canvas/StorePanel/Message";
  const char* const kHealth = "/Canvas/VehicleHud/HealthBar/PlayerSlider";

  EXPECT_EQ(ui("short.json", kMessage)["text"], "Not enough coins for Rocket pack");
  EXPECT_EQ(Read("short.json")["save"]["Coins"], 0);
  // The 40 points of damage leave 0.6 of the bar. The armor has something to mend only because of
  // this damage.
  EXPECT_FLOAT_EQ(ui("short.json", kHealth)["fillAmount"].get<float>(), 0.6f);

  EXPECT_EQ(Read("rockets.json")["save"]["Coins"], 500) << "3000 earned, 2500 paid";
  // The rocket pack is recorded in the settings file, apart from the coins in the save.
  EXPECT_EQ(Read("data/settings.json")["bazokaActivated"], 1);

  // A second rocket pack gives nothing and costs nothing; the armor is more than is left.
  EXPECT_EQ(Read("still.json")["save"]["Coins"], 500);
  EXPECT_EQ(ui("still.json", kMessage)["text"], "Not enough coins for Armor plating");
  // The refused armor must not have mended anything, so the bar stands where the damage left it.
  EXPECT_FLOAT_EQ(ui("still.json", kHealth)["fillAmount"].get<float>(), 0.6f);

  EXPECT_EQ(Read("armor.json")["save"]["Coins"], 0);
  // The armor brings the bar back to full, from 0.6 to 1.0.
  EXPECT_FLOAT_EQ(ui("armor.json", kHealth)["fillAmount"].get<float>(), 1.0f);
  EXPECT_EQ(Save()["Coins"], 0) << "saved at once";

  // The last press in the script switches the robot to aim mode, the mode in which this control is
  // looked for.
  EXPECT_TRUE(Shown(Dump(), "/Canvas/RobotControls/MissileBtn")) << "aim mode offers the missiles now";
}

}  // namespace

namespace {

// The map point under an element's centre, read from the dump: the map camera looks straight
// down at the map's plane (height 0) with a vertical field of view of 60 degrees, screen right
// along +x and screen up along +z.
struct MapPoint {
  double x = 0.0, z = 0.0;
};
// Finds an object by its full path. The pointer leads into `dump`, which must outlive it, and is
// null when there is no such object.
const Json* Find(const Json& dump, const std::string& path) {
  for (const Json& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}
// Turns the element's centre from pixels into a place on the map by way of the camera's position.
// When the camera or the element is missing the answer is the map's origin.
MapPoint UnderCentre(const Json& dump, const std::string& path) {
  const Json* camera = Find(dump, "/Main Camera");
  const Json* element = Find(dump, path);
  if (!camera || !element) return {};
  const Json& at = (*camera)["position"];
  const Json& rect = (*element)["ui"]["rect"];
  // The upper half of the view spans height times tan 30 degrees on the map, and 360 pixels on the
  // 720 pixel high screen. With the camera at height 10 that is 5.77 units over 360 pixels, or
  // about 0.016 units for each pixel.
  const double perPixel = at[1].get<double>() * std::tan(30.0 * M_PI / 180.0) / 360.0;
  // The rectangle is left, top, width and height, so half the size leads to the centre.
  const double px = rect[0].get<double>() + rect[2].get<double>() / 2.0;
  const double py = rect[1].get<double>() + rect[3].get<double>() / 2.0;
  // (640, 360) is the middle of the screen, the point straight under the camera. Pixels count
  // downward while z grows up the screen, hence the minus: a centre at y = 0 lies 360 pixels up
  // and gets a larger z than the camera's.
  return {at[0].get<double>() + (px - 640.0) * perPixel, at[2].get<double>() - (py - 360.0) * perPixel};
}

}  // namespace

TEST_F(FrontEnd, TheLevelButtonsStayOnTheirPlacesOfTheMapAsItPansAndZooms) {
  // The three gestures act on one another's result: the wheel zooms the panned map and the pinch
  // zooms further. The two frames after each let the buttons be laid out for the camera's new
  // place before the dump.
  const auto run = Play("frames 2\n"
                        "dump " + File("opening.json") + "\n"
                        "drag 640 300 800 400 0.5   # from open sea between the buttons\n"
                        "frames 2\n"
                        "dump " + File("panned.json") + "\n"
                        "wheel 3\n"
                        "frames 2\n"
                        "dump " + File("scrolled.json") + "\n"
                        "pinch 640 360 200 420 0.5\n"
                        "frames 2\n"
                        "dump " + File("pinched.json") + "\n",
                        {"--scene", "LevelSelection"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json opening = Read("opening.json");
  // The height at the start is the measure for the buttons' size: at this height they are 120
  // pixels wide.
  const double openingHeight = (*Object(opening, "/Main Camera"))["position"][1].get<double>();
  double lastHeight = openingHeight;
  for (const char* name : {"panned.json", "scrolled.json", "pinched.json"}) {
    SCOPED_TRACE(name);
    const Json dump = Read(name);
    const Json& camera = (*Object(dump, "/Main Camera"))["position"];
    // A drag is judged by the camera's sideways move, the wheel and the pinch by its height.
    if (std::string(name) == "panned.json") {
      EXPECT_NE(camera[0].get<double>(), 0.0) << "the drag pans the map";
    } else {
      // Compared with the dump before, not with the opening, so the pinch must bring the camera
      // lower than the wheel already did.
      EXPECT_LT(camera[1].get<double>(), lastHeight - 0.1) << "the map zooms in";
    }
    lastHeight = camera[1].get<double>();
    // Buttons from the beginning, the middle and the end of the map stand at different distances
    // from the point a zoom closes in on, so an error in scale shows on at least some of them.
    for (const char* level : {"/Canvas/LevelsPanel/1", "/Canvas/LevelsPanel/13", "/Canvas/LevelsPanel/20"}) {
      SCOPED_TRACE(level);
      const MapPoint before = UnderCentre(opening, level);
      const MapPoint now = UnderCentre(dump, level);
      // The place on the map is compared, not the place on the screen, which must change. The
      // tolerance of 0.02 units amounts to about a pixel and leaves room for rounding.
      EXPECT_NEAR(now.x, before.x, 0.02);
      EXPECT_NEAR(now.z, before.z, 0.02);
      // As large on the screen as the map around it: the size follows the camera's distance.
      EXPECT_NEAR((*Object(dump, level))["ui"]["rect"][2].get<double>(), 120.0 * openingHeight / lastHeight, 0.5);
    }
  }
}

TEST_F(FrontEnd, ADragThatStartsOnALevelButtonPansTheMapAndAStillPressChoosesTheLevel) {
  // The first drag goes 200 pixels right and 200 down, far enough to be a pan. The second begins
  // on the button's new place and moves by 3 and 2 pixels, which must still count as a press.
  const auto run = Play("frames 2\n"
                        "drag 140 180 340 380 0.5   # from level 1's button\n"
                        "frames 2\n"
                        "dump " + File("dragged.json") + "\n"
                        "drag 340 380 343 382 0.2   # a press that only trembles\n"
                        "frames 2\n",
                        {"--scene", "LevelSelection"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json dragged = Read("dragged.json");
  // A drag that was also taken for a press would have begun to load the showroom by now.
  EXPECT_FALSE(Shown(dragged, "/Canvas/LoadingScreen"));
  const Json& level1 = (*Object(dragged, "/Canvas/LevelsPanel/1"))["ui"]["rect"];
  // The button's centre started under the pointer at (140, 180) and must end under it at (340,
  // 380): the map keeps pace with the pointer pixel for pixel.
  EXPECT_NEAR(level1[0].get<double>() + level1[2].get<double>() / 2.0, 340.0, 0.5) << "the button went with the map";
  EXPECT_NEAR(level1[1].get<double>() + level1[3].get<double>() / 2.0, 380.0, 0.5);

  const Json dump = Dump();
  // Two frames after the release the map is still in its loading sequence, so the choice shows in
  // the loading screen and the chosen level, not yet in a new scene.
  EXPECT_TRUE(Shown(dump, "/Canvas/LoadingScreen"));
  EXPECT_EQ(dump["game"]["CurrentLevel"], 1);
}
