/*
 * Reveals text letter by letter in coroutines, each step showing a longer prefix of the full
 * string. NextLetterEnd sets where each prefix ends for both components. AutoType restarts on
 * demand and reports its end through OnTextTypingEnd, while TypeWriterEffect runs once from Start.
 */
#include "game/gameplay/typing.h"

#include "platform/audio/audio.h"
#include "platform/core/engine.h"

RG_REGISTER(AutoType)
RG_REGISTER(TypeWriterEffect)

size_t NextLetterEnd(const std::string& text, size_t from) {
  // At or past the end it returns the size, which is what ends both reveal loops. For the bytes C3
  // A9 ("é"), 0 gives 2.
  if (from >= text.size()) return text.size();
  size_t end = from + 1;
  // Continuation bytes (10xxxxxx) belong to the letter before them.
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end;
}

void AutoType::StartTyping(std::string Message) {
  message = std::move(Message);
  if (routine_) StopCoroutine(routine_);
  routine_ = 0;
  if (rg::Text* text = T.Get()) text->SetText("");
  if (sound && !GetComponent<rg::AudioSource>())
    rg::Log::Warning("AutoType on " + gameObject().Path() + " has a sound but no audio source to play it");
  typing_ = true;
  routine_ = StartCoroutine(TypeText());
}

rg::Routine AutoType::TypeText() {
  // A local copy, so that a change to the message field between letters can't shift the text under
  // the loop.
  const std::string typed = message;
  for (size_t shown = 0; shown < typed.size();) {
    shown = NextLetterEnd(typed, shown);
    if (rg::Text* text = T.Get()) text->SetText(std::string_view(typed).substr(0, shown));
    if (sound)
      if (rg::AudioSource* source = GetComponent<rg::AudioSource>()) source->PlayOneShot(sound);
    co_await rg::NextFrame();
    // Real time: the briefing goes on typing while the game stands still.
    co_await rg::WaitForSecondsRealtime(letterPause);
  }
  // Cleared before the listeners run: one that starts another message keeps the new routine's
  // state.
  typing_ = false;
  routine_ = 0;
  OnTextTypingEnd.Invoke();
}

void TypeWriterEffect::Start() {
  rg::Text* text = GetComponent<rg::Text>();
  if (!text) {
    rg::Log::Error("TypeWriterEffect on " + gameObject().Path() + " has no text to reveal");
    return;
  }
  StartCoroutine(ShowText(text));
}

rg::Routine TypeWriterEffect::ShowText(rg::Text* text) {
  const rg::Ref<rg::Text> target = text;
  // The whole text's room at once, rather than a step up every few letters.
  currentText.reserve(fullText.size());
  text->ReserveText(fullText.size());
  // Starts with nothing shown: "ab" goes "", "a", "ab", with no wait after the last.
  for (size_t shown = 0;; shown = NextLetterEnd(fullText, shown)) {
    currentText.assign(fullText, 0, shown);
    if (rg::Text* t = target.Get()) t->SetText(currentText);
    if (shown >= fullText.size()) break;
    co_await rg::WaitForSeconds(delay);
  }
}
