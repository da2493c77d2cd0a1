// The score, and the speed it sets.

#include "app/tela.h"

namespace game {

void Ttela::timer_scoreTimer(platform::Component* /*Sender*/) {}

} // namespace game
