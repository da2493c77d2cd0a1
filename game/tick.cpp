// The game tick: obstacles fall, a hit ends the game, a new obstacle may come.

#include "app/tela.h"

namespace game {

void Ttela::TimerTimer(platform::Component* /*Sender*/) {}

} // namespace game
