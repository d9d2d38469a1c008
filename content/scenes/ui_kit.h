// Building blocks of the scenes' interfaces: panels, labels, buttons and toggles laid out on
// a 1280x720 reference canvas, with the game's colours.
#pragma once

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

#include <string>

namespace kit {

inline const rg::Vec4 kPanel{0.05f, 0.07f, 0.12f, 0.86f};
inline const rg::Vec4 kButton{0.95f, 0.62f, 0.10f, 1.0f};
inline const rg::Vec4 kLight{0.95f, 0.96f, 0.98f, 1.0f};
inline const rg::Vec4 kAccent{0.35f, 0.85f, 0.45f, 1.0f};

rg::GameObject* MakeCanvas(rg::Engine& engine, const std::string& name);
// A full-screen panel with a dark backdrop (or none), active or not.
rg::GameObject* Panel(rg::Engine& engine, const std::string& name, rg::Transform& parent, bool active,
                      bool backdrop = true);
// A box anchored at `anchor` (0..1 of the parent), offset by `position` units.
rg::GameObject* Box(rg::Engine& engine, const std::string& name, rg::Transform& parent, rg::Vec2 anchor,
                    rg::Vec2 position, rg::Vec2 size);
rg::Text* Label(rg::Engine& engine, const std::string& name, rg::Transform& parent, const std::string& text,
                rg::Vec2 anchor, rg::Vec2 position, rg::Vec2 size, int fontSize = 28);
// Puts a coin before a label of coins: the label gives up room on its left for a child
// "CoinIcon" and its text starts beside it.
rg::Image* CoinMark(rg::Engine& engine, rg::Text& label);
// A button with a caption in a child "Text".
rg::Button* MakeButton(rg::Engine& engine, const std::string& name, rg::Transform& parent, const std::string& caption,
                       rg::Vec2 anchor, rg::Vec2 position, rg::Vec2 size = {220.0f, 64.0f});
rg::Toggle* MakeToggle(rg::Engine& engine, const std::string& name, rg::Transform& parent, const std::string& caption,
                       rg::Vec2 anchor, rg::Vec2 position);

}  // namespace kit
