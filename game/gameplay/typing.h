// Text that appears a letter at a time: the typewriter that types a level's briefing, and a
// plain self-starting reveal that content may put on any text.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/ui.h"

#include <memory>
#include <string>

namespace rg {
class AudioClip;
}

class AutoType : public rg::Component {
  RG_COMPONENT(AutoType, rg::Component)

  float letterPause = 0.2f;                // real seconds after each letter
  std::shared_ptr<rg::AudioClip> sound;    // one click per letter, on this object's audio source
  rg::Ref<rg::Text> T;                     // where the text appears
  std::string message;
  rg::UIEvent<> OnTextTypingEnd;

  // Clears the text and types `Message` into it. A message typed while another is still
  // being typed replaces it.
  void StartTyping(std::string Message);
  bool typing() const { return typing_; }

 private:
  rg::Routine TypeText();
  rg::RoutineId routine_ = 0;
  bool typing_ = false;
};

class TypeWriterEffect : public rg::Component {
  RG_COMPONENT(TypeWriterEffect, rg::Component)

  float delay = 0.1f;  // game seconds per letter
  std::string fullText;
  std::string currentText;

 protected:
  void Start() override;

 private:
  rg::Routine ShowText(rg::Text* text);
};

// The end of the letter that starts at byte `from` of UTF-8 text: reveals step a whole letter
// at a time, never half of one.
size_t NextLetterEnd(const std::string& text, size_t from);
