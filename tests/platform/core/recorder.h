// A component that writes each lifecycle callback it receives into a shared journal.
#pragma once

#include "platform/core/engine.h"

#include <string>
#include <vector>

namespace testing_support {

// Entries read "label:callback", so several recorders can share one journal and still show their
// relative order. The vector is not owned and must outlive the component, whose OnDestroy still
// writes to it.
class Recorder : public rg::Component {
  RG_COMPONENT(Recorder, rg::Component)
  Recorder() = default;
  Recorder(std::vector<std::string>* journal, std::string label) : journal(journal), label(std::move(label)) {}

  std::vector<std::string>* journal = nullptr;
  std::string label;
  int hits = 0;
  // Written by both Hit and Scale, so it holds whichever came last; Scale leaves no journal entry.
  float lastAmount = 0.0f;

  void Ping() { Note("Ping"); }
  void Hit(int amount) {
    ++hits;
    lastAmount = static_cast<float>(amount);
    Note("Hit " + std::to_string(amount));
  }
  void Scale(float amount) { lastAmount = amount; }

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  // A default-built recorder has no journal and drops its notes.
  void Note(const std::string& what) {
    if (journal) journal->push_back(label + ":" + what);
  }
};

}  // namespace testing_support
