#pragma once

namespace game {

// On about one call in six, writes a new obstacle car into rows 1 to 4, left
// or right of the board's centre at a random distance. Reseeds the process's
// random generator first, and always makes the same first draw, whether a car
// comes or not.
void spawn_obstacle();

} // namespace game
