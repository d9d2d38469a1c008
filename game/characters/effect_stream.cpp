/*
 * Keeps the shapes in step with playing_: Awake applies its current value, so they start hidden
 * unless Play was called before.
 */
#include "game/characters/effect_stream.h"

#include "platform/render/shape_renderer.h"

RG_REGISTER(EffectStream, RG_METHOD(Play), RG_METHOD(Stop))

void EffectStream::Awake() { ShowShapes(playing_); }

void EffectStream::Play() {
  playing_ = true;
  ShowShapes(true);
}

void EffectStream::Stop() {
  playing_ = false;
  ShowShapes(false);
}

void EffectStream::ShowShapes(bool shown) const {
  for (rg::ShapeRenderer* shape : gameObject().GetComponentsInChildren<rg::ShapeRenderer>(true)) shape->SetEnabled(shown);
}
