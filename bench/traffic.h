#pragma once

#include "platform/runtime.h"

// Real draws, except that every obstacle car comes 13 columns off the centre,
// so that none lands on the player's car at its start: the traffic of a real
// game that does not end, for measuring a game at length.
class TrafficBesideTheCar final : public platform::RandomSource {
public:
    void Reseed() override { real_.Reseed(); }
    int NextInt(int n) override { return n - 1; }
    double NextReal() override { return real_.NextReal(); }

private:
    platform::ClockSeededRandom real_;
};
