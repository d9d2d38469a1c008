// The rate-this-app pop-up: asks the player now and then to rate the game in the app store.
//
// It keeps its own counters in the settings store:
//   "FirstShow"      0 while the question is open, 1 once marked as seen (the player went to
//                    rate), 2 once the player chose never to be asked again;
//   "NrOfSessions"   processes that asked the pop-up anything (one per process);
//   "NrOfEvents"     moments the game reported as good ones to ask (RegisterEvent);
//   "TimeSinceStart" seconds of real play time counted while the pop-up was asked things.
// Marking as seen resets the last three to 0; so does "Later", which only postpones.
//
// A show-if-due request displays the pop-up when the question is open (FirstShow 0) and either
// the player has come back often enough and played long enough (Conditions::minSessions and
// minSeconds) or enough good moments have passed (Conditions::minEvents).
//
// The pop-up offers "Rate" (opens the store page and marks as seen; a page that cannot be
// opened only postpones), "Later" (postpones) and
// "Never" (never again). The game learns of the outcomes through the hooks it registers; the
// package knows nothing of the game.
#pragma once

#include <functional>
#include <string>

namespace rg::rate {

struct Conditions {
  int minSessions = 3;
  float minSeconds = 120.0f;
  int minEvents = 5;
};

struct Hooks {
  std::function<void()> markedAsSeen;
  std::function<void()> neverShowAgain;
};

// The store page opened by "Rate"; only addresses the url layer accepts are opened.
void SetStoreUrl(std::string url);
void SetConditions(const Conditions& conditions);
void SetHooks(Hooks hooks);

// One good moment to ask (a level won, say).
void RegisterEvent();
bool IsDue();
// Shows the pop-up when it is due; true when it is on screen afterwards.
bool ShowIfDue(std::function<void()> onClose = {});
// Shows the pop-up whatever the counters say (a "Rate us" button), unless it is already up.
void Show(std::function<void()> onClose = {});
bool IsShowing();

// The outcomes, also reachable without the pop-up.
void MarkAsSeen();
void NeverShowAgain();
void Postpone();

// Forgets what this process counted (tests start each case as a new process would).
void ResetProcessState();

// Names of the pop-up's objects, for scripts and tests: "/RatePopup/Panel/RateBtn" and so on.
inline constexpr const char* kRootName = "RatePopup";

}  // namespace rg::rate
