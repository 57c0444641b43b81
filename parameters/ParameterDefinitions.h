#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrevane::orvenna::parameters
{

enum class ParameterKind : std::int32_t
{
    Float = 0,
    Bool = 1,
    Choice = 2
};

enum class ValueFormat : std::int32_t
{
    Plain = 0,
    Decibels = 1,
    GainDecibels = 2,
    Hertz = 3,
    Milliseconds = 4,
    Percent = 5
};

struct ParameterDefinition
{
    std::string id;
    std::string name;
    ParameterKind kind = ParameterKind::Float;
    float defaultValue = 0.0f;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    ValueFormat format = ValueFormat::Plain;
    std::vector<std::string> choices;
    int defaultChoiceIndex = 0;
};

ParameterDefinition makeFloatDefinition (std::string id, std::string name, float defaultValue, float minValue, float maxValue,
                                         ValueFormat format);
ParameterDefinition makeChoiceDefinition (std::string id, std::string name, std::vector<std::string> choices, int defaultIndex);
ParameterDefinition makeBoolDefinition (std::string id, std::string name);

/** The process-wide table of every automatable parameter, in the order the host lists them.
    Built once on first use and never changed afterwards. */
const std::vector<ParameterDefinition>& getParameterDefinitions();

/** The definition with this ID, or null. */
const ParameterDefinition* findParameterDefinition (const std::string& id);

inline constexpr int numParameters = 68;
inline constexpr int numCoreParameters = 26;

} // namespace ostrevane::orvenna::parameters
