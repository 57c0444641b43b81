/*
 * Builds the parameter definitions for the motion lanes and the label lists for their choices. It
 * uses the first lane's rows from the parameter table as the template for every lane.
 */
#include "parameters/MotionLaneParameters.h"

#include "parameters/ParameterTable.h"

namespace ostrevane::orvenna::parameters
{

std::vector<std::string> rateDivisionLabels()
{
    return { rateLabels.begin(), rateLabels.end() };
}

std::vector<std::string> lfoShapeLabels()
{
    return { shapeLabels.begin(), shapeLabels.end() };
}

void appendMotionLaneDefinitions (std::vector<ParameterDefinition>& table, const std::string& laneId, const std::string& laneName)
{
    // Every lane's rows hold the same values; the first lane's stand for all.
    const auto rowFor = [] (LaneParameter which) -> const ParameterRow& { return rowOf (laneParameter (0, which)); };
    // Each lane's ID and name take a suffix. For example "mot_atk" becomes "mot_atk_en" with the
    // name "Attack Motion". These four pushes fix the lane's order in the table.
    table.push_back (makeDefinition (rowFor (LaneParameter::enabled), laneId + laneEnabledSuffix, laneName + " Motion"));
    table.push_back (makeDefinition (rowFor (LaneParameter::rate), laneId + laneRateSuffix, laneName + " Rate"));
    table.push_back (makeDefinition (rowFor (LaneParameter::depth), laneId + laneDepthSuffix, laneName + " Depth"));
    table.push_back (makeDefinition (rowFor (LaneParameter::shape), laneId + laneShapeSuffix, laneName + " Shape"));
}

} // namespace ostrevane::orvenna::parameters
