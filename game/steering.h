#pragma once

namespace game {

// Whether the player's car already touches the side of the board that
// `direction` names: u'l' the left side, u'r' the right; false for any other.
bool car_at_edge(char16_t direction);

} // namespace game
