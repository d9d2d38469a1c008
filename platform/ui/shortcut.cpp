/*
 * Keeps a shortcut listed with the interface system while it is enabled.
 */
#include "platform/ui/shortcut.h"

#include "platform/core/engine.h"
#include "platform/ui/ui_system.h"

namespace rg {

RG_REGISTER(Shortcut)

void Shortcut::OnEnable() { engine().System<UISystem>().AddShortcut(*this); }
void Shortcut::OnDisable() {
  // Without an interface system there is no list to leave.
  if (UISystem* ui = engine().FindSystem<UISystem>()) ui->RemoveShortcut(*this);
}

}  // namespace rg
