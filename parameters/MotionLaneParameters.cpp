#include "parameters/MotionLaneParameters.h"

namespace ostrevane::orvenna::parameters
{

std::vector<std::string> rateDivisionLabels()
{
    return { "4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/8", "1/16",
             "1/32", "1/4T", "1/8T", "1/16T", "1/4D", "1/8D" };
}

std::vector<std::string> lfoShapeLabels()
{
    return { "Sine", "Triangle", "Saw", "Square", "S&H" };
}

void appendMotionLaneDefinitions (std::vector<ParameterDefinition>& table,
                                  const std::string& laneId,
                                  const std::string& laneName)
{
    table.push_back (makeBoolDefinition (laneId + laneEnabledSuffix, laneName + " Motion"));
    table.push_back (makeChoiceDefinition (laneId + laneRateSuffix, laneName + " Rate",
                                           rateDivisionLabels(), defaultRateIndex));
    table.push_back (makeFloatDefinition (laneId + laneDepthSuffix, laneName + " Depth",
                                          0.5f, 0.0f, 1.0f, ValueFormat::Percent));
    table.push_back (makeChoiceDefinition (laneId + laneShapeSuffix, laneName + " Shape",
                                           lfoShapeLabels(), 0));
}

} // namespace ostrevane::orvenna::parameters
