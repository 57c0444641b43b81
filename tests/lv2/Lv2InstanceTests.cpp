// Runs the built plug-in in a minimal lilv host and checks that what the description offers is
// what the plug-in does: each described value of a parameter, sent as a host sends it, must land
// on the table's value, and each preset must load its factory program.

#include "lv2/FactoryProgramExpectations.h"
#include "lv2/HostedInstance.h"

#include "parameters/ParameterDefinitions.h"

#include <lv2/core/lv2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace orvenna::lv2test;
namespace params = ostrevane::orvenna::parameters;

const BuiltBundle& builtBundle()
{
    static const BuiltBundle bundle;
    return bundle;
}

struct DescribedValue
{
    std::string what;
    float sent;     // as the description gives it to a host
    float expected; // the table's value it must select
};

// For discrete parameters: every scale point, which must select the choice with its label.
// For continuous ones: both ends and the default of the described range.
std::vector<DescribedValue> describedValues (const params::ParameterDefinition& definition)
{
    const auto uri = parameterUri (definition.id);
    std::vector<DescribedValue> values;

    if (definition.kind == params::ParameterKind::Float)
    {
        values.push_back ({ "maximum", builtBundle().number (uri, LV2_CORE__maximum).value_or (NAN), definition.maxValue });
        values.push_back ({ "minimum", builtBundle().number (uri, LV2_CORE__minimum).value_or (NAN), definition.minValue });
        values.push_back ({ "default", builtBundle().number (uri, LV2_CORE__default).value_or (NAN), definition.defaultValue });
        return values;
    }

    auto labels = definition.choices;
    if (definition.kind == params::ParameterKind::Bool)
        labels = { "Off", "On" };

    auto points = builtBundle().scalePoints (uri);
    std::reverse (points.begin(), points.end()); // away from the default first, so every step is a change

    for (const auto& point : points)
    {
        const auto label = std::find (labels.begin(), labels.end(), point.label);
        const auto index = label == labels.end() ? -1.0f : static_cast<float> (label - labels.begin());
        values.push_back ({ "\"" + point.label + "\"", point.value, index });
    }

    return values;
}

TEST (Lv2Host, InstantiatesTheBuiltPluginUnderOurUri)
{
    HostedInstance instance (builtBundle());
    ASSERT_TRUE (instance.isValid());
    instance.run();

    const auto& table = params::getParameterDefinitions();
    for (const auto& definition : table)
        EXPECT_EQ (instance.savedParameterValue (definition.id), definition.defaultValue) << definition.id;
}

class Lv2DescribedValues : public ::testing::TestWithParam<params::ParameterDefinition>
{
};

TEST_P (Lv2DescribedValues, SelectTheTablesValue)
{
    const auto& definition = GetParam();
    HostedInstance instance (builtBundle());
    ASSERT_TRUE (instance.isValid());

    const auto values = describedValues (definition);
    ASSERT_FALSE (values.empty());

    for (const auto& value : values)
    {
        SCOPED_TRACE (value.what);
        instance.setParameter (parameterUri (definition.id), value.sent);
        instance.run();

        const auto saved = instance.savedParameterValue (definition.id);
        ASSERT_TRUE (saved.has_value());
        EXPECT_NEAR (*saved, value.expected, 1.0e-5f * std::max (1.0f, std::abs (value.expected)));
    }
}

INSTANTIATE_TEST_SUITE_P (Table, Lv2DescribedValues, ::testing::ValuesIn (params::getParameterDefinitions()), ParameterIdName());

TEST (Lv2Host, EachPresetLoadsItsFactoryProgram)
{
    const auto presets = builtBundle().presets();
    ASSERT_EQ (presets.size(), factoryPrograms.size());

    HostedInstance instance (builtBundle());
    ASSERT_TRUE (instance.isValid());

    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        const auto& expected = factoryPrograms[i];
        SCOPED_TRACE (expected.name);

        // Start away from every program's values so a preset that does nothing cannot pass.
        instance.setParameter (parameterUri ("attack"), 15.0f);
        instance.setParameter (parameterUri ("syn_engine"), 3.0f);
        instance.run();

        ASSERT_TRUE (instance.applyPreset (presets[i].uri));
        instance.run();
        EXPECT_EQ (instance.savedParameterValue ("attack"), expected.attack);
        EXPECT_EQ (instance.savedParameterValue ("syn_engine"), static_cast<float> (expected.engineIndex));
    }
}

} // namespace
