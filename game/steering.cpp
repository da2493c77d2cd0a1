// Steering the player's car with the typed characters "A" and "D".

#include "app/tela.h"

namespace game {

void Ttela::matKeyPress(platform::Component* /*Sender*/, char16_t& /*Key*/) {}

} // namespace game
