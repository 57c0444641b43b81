#pragma once

#include "parameters/ParameterTable.h"

#include <vector>

namespace orvenna::benchmark
{

/** A parameter set to a value in its own units. */
struct ParameterValue
{
    ostrevane::orvenna::parameters::ParameterIndex parameter;
    float value;
};

/** Every lane on at its default settings, over the engine with the most work. */
std::vector<ParameterValue> worstCaseValues();

} // namespace orvenna::benchmark
