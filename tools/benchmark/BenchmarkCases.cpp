/*
 * Builds the heaviest parameter setting: engine 4, synth level 0.5 and body damping 1, plus every
 * motion lane's enabled switch set to 1.
 */
#include "benchmark/BenchmarkCases.h"

namespace orvenna::benchmark
{

std::vector<ParameterValue> worstCaseValues()
{
    namespace params = ostrevane::orvenna::parameters;
    using params::ParameterIndex;

    std::vector<ParameterValue> values { { ParameterIndex::engine, 4 },
                                         { ParameterIndex::synthLevel, 0.5f },
                                         { ParameterIndex::bodyDamping, 1 } };
    for (int lane = 0; lane < params::numMotionLanes; ++lane)
        values.push_back ({ params::laneParameter (lane, params::LaneParameter::enabled), 1.0f });
    return values;
}

} // namespace orvenna::benchmark
