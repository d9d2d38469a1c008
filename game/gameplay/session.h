// The steps every scene controller shares: loading progress once per process and applying the
// sound setting. Each controller's own InitializeGame, Kangerkhana and BandBaja call these.
#pragma once

namespace session {

// The first controller to start in this process creates a fresh record and loads the save
// file into it; later scenes find progress loaded and do nothing.
void InitializeGame();
// Pauses the audio listener when the saved sound setting is off, unpauses it when it is on.
void Kangerkhana();
// A sound toggle changed: the setting takes its state, is applied and saved.
void BandBaja(bool soundOn);

}  // namespace session
