#pragma once

#include <array>

namespace orvenna::lv2test
{

/** What a host should find after loading each factory program: its name and two values that tell
    the programs apart (attack differs in every one). */
struct FactoryProgramExpectation
{
    const char* name;
    float attack;
    int engineIndex;
};

inline constexpr std::array<FactoryProgramExpectation, 9> factoryPrograms { {
    { "Init", 0.0f, 0 },
    { "Punchy Drums", 6.0f, 1 },
    { "Snap Gate", 12.0f, 0 },
    { "Soft Lift", -2.5f, 5 },
    { "Click Trace", 10.0f, 6 },
    { "FM Knock", -1.0f, 2 },
    { "Dust Machine", -4.0f, 0 },
    { "Cycle Sketch", 8.0f, 1 },
    { "Evolving Texture", 3.0f, 5 },
} };

} // namespace orvenna::lv2test
