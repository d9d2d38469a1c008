/*
 * Forwards reports unchanged to the one GameManager instance, so content can be wired to a
 * component in the scene rather than to the singleton.
 */
#include "game/gameplay/orv_demo.h"

#include "game/gameplay/game_manager.h"

RG_REGISTER(OrvDemo, RG_METHOD(TaskComplete), RG_METHOD(GameLoose), RG_METHOD(PauseTimer), RG_METHOD(ResumeTimer))

void OrvDemo::TaskComplete() { GameManager::Instance().TaskComplete(); }
void OrvDemo::GameLoose(int index) { GameManager::Instance().GameLoose(index); }
void OrvDemo::PauseTimer() { GameManager::Instance().PauseTimer(); }
void OrvDemo::ResumeTimer() { GameManager::Instance().ResumeTimer(); }
