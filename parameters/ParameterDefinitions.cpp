/*
 * Turns the parameter table's rows into ParameterDefinition values and builds the process-wide
 * list once. The order is the core rows, then four definitions for each motion lane, then the
 * remaining rows. That list is the one the factory later turns into host parameters. idOf depends
 * on this order matching indexOf's numbering.
 */
#include "parameters/ParameterDefinitions.h"

#include "parameters/MotionLaneParameters.h"
#include "parameters/ParameterTable.h"

#include <algorithm>
#include <utility>

namespace ostrevane::orvenna::parameters
{

ParameterDefinition makeFloatDefinition (std::string id, std::string name, float defaultValue, float minValue, float maxValue,
                                         ValueFormat format)
{
    ParameterDefinition definition;
    definition.id = std::move (id);
    definition.name = std::move (name);
    definition.kind = ParameterKind::Float;
    definition.defaultValue = defaultValue;
    definition.minValue = minValue;
    definition.maxValue = maxValue;
    definition.format = format;
    return definition;
}

// The choice's position range runs from 0 to the label count minus one; five labels give 0 to 4.
// The default is kept both as a float and as an index.
ParameterDefinition makeChoiceDefinition (std::string id, std::string name, std::vector<std::string> choices, int defaultIndex)
{
    ParameterDefinition definition;
    definition.id = std::move (id);
    definition.name = std::move (name);
    definition.kind = ParameterKind::Choice;
    definition.defaultValue = static_cast<float> (defaultIndex);
    definition.minValue = 0.0f;
    definition.maxValue = static_cast<float> (choices.size()) - 1.0f;
    definition.format = ValueFormat::Plain;
    definition.choices = std::move (choices);
    definition.defaultChoiceIndex = defaultIndex;
    return definition;
}

// Every switch is 0 to 1 and starts off.
ParameterDefinition makeBoolDefinition (std::string id, std::string name)
{
    ParameterDefinition definition;
    definition.id = std::move (id);
    definition.name = std::move (name);
    definition.kind = ParameterKind::Bool;
    definition.defaultValue = 0.0f;
    definition.minValue = 0.0f;
    definition.maxValue = 1.0f;
    definition.format = ValueFormat::Plain;
    return definition;
}

// Dispatches on the row's kind. A Choice row's labels are copied from its pointer range, and its
// default index is its default value truncated to int. A Bool row's own default is not read. A
// Float row leaves the switch and takes its range, default and format from the row.
ParameterDefinition makeDefinition (const ParameterRow& row, std::string id, std::string name)
{
    switch (row.kind)
    {
        case ParameterKind::Choice:
            return makeChoiceDefinition (std::move (id), std::move (name),
                                         { row.choices.labels, row.choices.labels + row.choices.count },
                                         static_cast<int> (row.defaultValue));
        case ParameterKind::Bool: return makeBoolDefinition (std::move (id), std::move (name));
        case ParameterKind::Float: break;
    }
    return makeFloatDefinition (std::move (id), std::move (name), row.defaultValue, row.range.minimum, row.range.maximum,
                                row.format);
}

namespace
{
// Both ends are included. The rows are taken in parameterRows order between the two indices.
void appendRows (std::vector<ParameterDefinition>& table, ParameterIndex first, ParameterIndex last)
{
    for (int index = indexOf (first); index <= indexOf (last); ++index)
    {
        const auto& row = parameterRows[static_cast<size_t> (index)];
        table.push_back (makeDefinition (row, std::string (row.id), std::string (row.name)));
    }
}

// The reserve uses numParameters, so a table of that size is built without reallocating. The three
// appends must stay in this order, because idOf looks definitions up by position.
std::vector<ParameterDefinition> buildParameterTable()
{
    std::vector<ParameterDefinition> table;
    table.reserve (numParameters);

    appendRows (table, ParameterIndex::attack, ParameterIndex::outputGain);
    for (const auto& lane : motionLanes)
        appendMotionLaneDefinitions (table, lane.id, lane.name);
    appendRows (table, ParameterIndex::envSensitivity, ParameterIndex::motionSync);

    return table;
}
} // namespace

const std::vector<ParameterDefinition>& getParameterDefinitions()
{
    // A function-local static is built on first call, with initialisation that is safe across
    // threads. The table then lives until the process ends, so references and pointers into it
    // stay valid.
    static const std::vector<ParameterDefinition> table = buildParameterTable();
    return table;
}

const ParameterDefinition* findParameterDefinition (const std::string& id)
{
    const auto& table = getParameterDefinitions();
    // A linear search by exact ID that returns null when nothing matches.
    const auto found = std::find_if (table.begin(), table.end(), [&id] (const ParameterDefinition& d) { return d.id == id; });
    return found == table.end() ? nullptr : &*found;
}

const std::string& idOf (ParameterIndex parameter)
{
    // Indexes by position, which holds only while the table's build order matches indexOf.
    return getParameterDefinitions()[static_cast<size_t> (indexOf (parameter))].id;
}

} // namespace ostrevane::orvenna::parameters
