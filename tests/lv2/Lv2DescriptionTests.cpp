// Reads the built bundle's Turtle through lilv, as an LV2 host does, and checks it against the
// parameter table.

#include "lv2/BuiltBundle.h"
#include "lv2/FactoryProgramExpectations.h"

#include "parameters/ParameterDefinitions.h"

#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace orvenna::lv2test;
namespace params = ostrevane::orvenna::parameters;

// The rdf:type and rdfs:label predicates.
constexpr auto rdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";
constexpr auto rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";

// One world shared by every test in this file, built on first use, so the parameterized cases do
// not reload the Turtle for each parameter.
const BuiltBundle& builtBundle()
{
    static const BuiltBundle bundle;
    return bundle;
}

bool contains (const std::vector<std::string>& list, const std::string& item)
{
    return std::find (list.begin(), list.end(), item) != list.end();
}

// ASSERT_TRUE here ends only this helper, not the calling test. The tolerance is relative above
// magnitude one: expected 20000 allows 0.2, while expected 0.5 allows 1e-5.
void expectNear (std::optional<float> described, float expected, const char* what)
{
    ASSERT_TRUE (described.has_value()) << what;
    EXPECT_NEAR (*described, expected, 1.0e-5f * std::max (1.0f, std::abs (expected))) << what;
}

// Bool parameters expect Off at 0 and On at 1. Choice parameters expect each label at its index,
// so three choices give 0, 1 and 2. A Float parameter without choices expects none.
std::vector<ScalePointEntry> expectedScalePoints (const params::ParameterDefinition& definition)
{
    std::vector<ScalePointEntry> expected;
    if (definition.kind == params::ParameterKind::Bool)
        expected = { { 0.0f, "Off" }, { 1.0f, "On" } };

    for (std::size_t index = 0; index < definition.choices.size(); ++index)
        expected.push_back ({ static_cast<float> (index), definition.choices[index] });

    return expected;
}

// The shared library the description points at must export exactly one descriptor, at index 0,
// under the URI the manifest uses; index 1 must give null.
TEST (Lv2Bundle, ManifestAndBinaryNameTheSameUri)
{
    const auto* plugin = builtBundle().plugin();
    ASSERT_NE (plugin, nullptr) << "the manifest describes no plug-in under " << ORVENNA_LV2_URI;
    // The world holds only the built bundle, so exactly one plug-in means the manifest declares no
    // others.
    EXPECT_EQ (lilv_plugins_size (lilv_world_get_all_plugins (builtBundle().world())), 1u);

    // lilv_file_uri_parse returns a newly allocated path, freed with lilv_free once dlopen has
    // used it.
    char* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_library_uri (plugin)), nullptr);
    void* library = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    lilv_free (path);
    ASSERT_NE (library, nullptr) << dlerror();

    const auto descriptorOf = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    ASSERT_NE (descriptorOf, nullptr);
    ASSERT_NE (descriptorOf (0), nullptr);
    EXPECT_STREQ (descriptorOf (0)->URI, ORVENNA_LV2_URI);
    EXPECT_EQ (descriptorOf (1), nullptr);
    dlclose (library);
}

// Hosts file the plug-in under its class; an empty website or e-mail would read as the address of
// the description file itself.
TEST (Lv2Bundle, NamesItsClassAndNoEmptyAddresses)
{
    const auto* plugin = builtBundle().plugin();
    ASSERT_NE (plugin, nullptr);

    // This world holds no class hierarchy (lv2core's own description), so the types are read as written.
    auto* typePredicate = lilv_new_uri (builtBundle().world(), rdfType);
    auto* types = lilv_plugin_get_value (plugin, typePredicate);
    std::vector<std::string> typeUris;
    LILV_FOREACH (nodes, i, types)
    typeUris.emplace_back (lilv_node_as_uri (lilv_nodes_get (types, i)));
    lilv_nodes_free (types);
    lilv_node_free (typePredicate);
    EXPECT_TRUE (contains (typeUris, LV2_CORE__Plugin));
    EXPECT_TRUE (contains (typeUris, LV2_CORE__DynamicsPlugin));

    // Both the e-mail and the homepage must be absent.
    for (auto* node : { lilv_plugin_get_author_email (plugin), lilv_plugin_get_author_homepage (plugin) })
    {
        EXPECT_EQ (node, nullptr) << lilv_node_as_string (node);
        lilv_node_free (node);
    }

    auto* author = lilv_plugin_get_author_name (plugin);
    ASSERT_NE (author, nullptr);
    EXPECT_STREQ (lilv_node_as_string (author), "Ostrevane");
    lilv_node_free (author);
}

TEST (Lv2Bundle, DescribesExactlyTheTablesParameters)
{
    ASSERT_NE (builtBundle().plugin(), nullptr);
    const auto writable = builtBundle().pluginObjects (LV2_PATCH__writable);
    const auto readable = builtBundle().pluginObjects (LV2_PATCH__readable);
    const auto& table = params::getParameterDefinitions();

    // If the table's IDs are distinct, equal counts plus every table ID being present leave no
    // room for an extra URI in either list.
    EXPECT_EQ (writable.size(), table.size());
    EXPECT_EQ (readable.size(), table.size());
    for (const auto& definition : table)
    {
        EXPECT_TRUE (contains (writable, parameterUri (definition.id))) << definition.id;
        EXPECT_TRUE (contains (readable, parameterUri (definition.id))) << definition.id;
    }
}

TEST (Lv2Bundle, OffersTheNineFactoryProgramsAsPresetsInOrder)
{
    ASSERT_NE (builtBundle().plugin(), nullptr);
    const auto presets = builtBundle().presets();
    // presets() sorts by preset number, so position i must carry the name of factory program i.
    ASSERT_EQ (presets.size(), factoryPrograms.size());

    for (std::size_t i = 0; i < presets.size(); ++i)
        EXPECT_EQ (presets[i].label, factoryPrograms[i].name) << presets[i].uri;
}

// Parameterized over the whole parameter table.
class Lv2ParameterDescription : public ::testing::TestWithParam<params::ParameterDefinition>
{
};

TEST_P (Lv2ParameterDescription, MatchesTheTable)
{
    const auto& definition = GetParam();
    const auto& bundle = builtBundle();
    const auto uri = parameterUri (definition.id);

    // Each parameter must be an lv2:Parameter carrying the table's name, range and default.
    EXPECT_TRUE (bundle.holds (uri, rdfType, LV2_CORE_PREFIX "Parameter"));
    EXPECT_EQ (bundle.text (uri, rdfsLabel).value_or ("(none)"), definition.name);
    expectNear (bundle.number (uri, LV2_CORE__minimum), definition.minValue, "minimum");
    expectNear (bundle.number (uri, LV2_CORE__maximum), definition.maxValue, "maximum");
    expectNear (bundle.number (uri, LV2_CORE__default), definition.defaultValue, "default");

    // toggled must appear only for Bool; enumeration for Bool and choice parameters, never for
    // Float.
    EXPECT_EQ (bundle.holds (uri, LV2_CORE__portProperty, LV2_CORE__toggled), definition.kind == params::ParameterKind::Bool);
    EXPECT_EQ (bundle.holds (uri, LV2_CORE__portProperty, LV2_CORE__enumeration),
               definition.kind != params::ParameterKind::Float);

    const auto described = bundle.scalePoints (uri);
    const auto expected = expectedScalePoints (definition);
    // ASSERT, so the loop never indexes past the shorter list.
    ASSERT_EQ (described.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (described[i].label, expected[i].label) << "scale point " << i;
        // An exact comparison works here, because scale point values are small whole numbers that
        // floats represent exactly.
        EXPECT_EQ (described[i].value, expected[i].value) << "scale point " << i << " (" << expected[i].label << ")";
    }
}

// One case per table entry, named by its ID through ParameterIdName.
INSTANTIATE_TEST_SUITE_P (Table, Lv2ParameterDescription, ::testing::ValuesIn (params::getParameterDefinitions()),
                          ParameterIdName());

} // namespace
