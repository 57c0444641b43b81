/*
 * Wraps a lilv world loaded with only the freshly built bundle and answers the tests' questions
 * about its RDF description: single values, yes/no triples, the plug-in's objects for a predicate,
 * a parameter's scale points and the plug-in's presets. The constructor loads the manifest and
 * then the plug-in's own resource, and every query relies on both loads. Temporary URIs from uri()
 * come back as Node, so each is freed when its call ends. Node lists from lilv are freed
 * explicitly once their strings are copied out.
 */
#include "lv2/BuiltBundle.h"

#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvenna::lv2test
{
namespace
{
// The rdfs:label and rdf:value predicates, used for preset and scale point labels and for a scale
// point's number.
constexpr auto rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
constexpr auto rdfValue = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";

// Yields a number only for a float or int literal, so a missing node, a string or a URI gives
// nullopt rather than zero.
std::optional<float> numberOf (const LilvNode* node)
{
    if (node != nullptr && (lilv_node_is_float (node) || lilv_node_is_int (node)))
        return lilv_node_as_float (node);

    return std::nullopt;
}

// The wrapper names its presets "<plug-in URI>:preset<number from 1>".
int presetNumber (const std::string& uri)
{
    // 7 is the length of ":preset", so atoi starts at the digits: "...:preset12" gives 12. A URI
    // without the marker gives -1 and sorts before every numbered preset.
    const auto at = uri.rfind (":preset");
    return at == std::string::npos ? -1 : std::atoi (uri.c_str() + at + 7);
}
} // namespace

// For example, id "attack" becomes the plug-in URI followed by ":attack".
std::string parameterUri (const std::string& id)
{
    return std::string (ORVENNA_LV2_URI) + ":" + id;
}

// Only this bundle is loaded, never the system LV2 paths, so the world holds just what the build
// produced.
BuiltBundle::BuiltBundle() : lilvWorld (lilv_world_new())
{
    Node bundle (lilv_new_file_uri (lilvWorld, nullptr, ORVENNA_LV2_BUNDLE));
    lilv_world_load_bundle (lilvWorld, bundle.get());

    // lilv reads only the manifest up front; the plug-in's own description (dsp.ttl) is needed for
    // questions about its parameters too.
    lilv_world_load_resource (lilvWorld, uri (ORVENNA_LV2_URI).get());
}

BuiltBundle::~BuiltBundle()
{
    lilv_world_free (lilvWorld);
}

const LilvPlugin* BuiltBundle::plugin() const
{
    // Looked up afresh on each call; the returned plug-in belongs to the world and lives as long
    // as it does.
    return lilv_plugins_get_by_uri (lilv_world_get_all_plugins (lilvWorld), uri (ORVENNA_LV2_URI).get());
}

Node BuiltBundle::uri (const std::string& text) const
{
    return Node (lilv_new_uri (lilvWorld, text.c_str()));
}

std::vector<std::string> BuiltBundle::pluginObjects (const char* predicate) const
{
    std::vector<std::string> result;
    auto* nodes = lilv_plugin_get_value (plugin(), uri (predicate).get());

    LILV_FOREACH (nodes, i, nodes)
    result.emplace_back (lilv_node_as_string (lilv_nodes_get (nodes, i)));

    lilv_nodes_free (nodes);
    return result;
}

std::optional<float> BuiltBundle::number (const std::string& subject, const char* predicate) const
{
    Node value (lilv_world_get (lilvWorld, uri (subject).get(), uri (predicate).get(), nullptr));
    return numberOf (value.get());
}

std::optional<std::string> BuiltBundle::text (const std::string& subject, const char* predicate) const
{
    Node value (lilv_world_get (lilvWorld, uri (subject).get(), uri (predicate).get(), nullptr));
    if (value == nullptr)
        return std::nullopt;

    return std::string (lilv_node_as_string (value.get()));
}

bool BuiltBundle::holds (const std::string& subject, const char* predicate, const char* object) const
{
    return lilv_world_ask (lilvWorld, uri (subject).get(), uri (predicate).get(), uri (object).get());
}

std::vector<ScalePointEntry> BuiltBundle::scalePoints (const std::string& subject) const
{
    std::vector<ScalePointEntry> result;
    auto* points = lilv_world_find_nodes (lilvWorld, uri (subject).get(), uri (LV2_CORE__scalePoint).get(), nullptr);

    LILV_FOREACH (nodes, i, points)
    {
        const auto* point = lilv_nodes_get (points, i);
        Node value (lilv_world_get (lilvWorld, point, uri (rdfValue).get(), nullptr));
        Node label (lilv_world_get (lilvWorld, point, uri (rdfsLabel).get(), nullptr));
        const auto number = numberOf (value.get());
        // A point without a numeric value gets NaN and one without a label gets an empty string,
        // so it still counts toward the size the tests compare.
        result.push_back ({ number.value_or (std::nanf ("")), label != nullptr ? lilv_node_as_string (label.get()) : "" });
    }

    lilv_nodes_free (points);
    std::sort (result.begin(), result.end(), [] (const auto& a, const auto& b) { return a.value < b.value; });
    return result;
}

std::vector<PresetEntry> BuiltBundle::presets() const
{
    std::vector<PresetEntry> result;
    auto* related = lilv_plugin_get_related (plugin(), uri (LV2_PRESETS__Preset).get());

    LILV_FOREACH (nodes, i, related)
    {
        const std::string presetUri = lilv_node_as_uri (lilv_nodes_get (related, i));
        result.push_back ({ presetUri, text (presetUri, rdfsLabel).value_or ("") });
    }

    lilv_nodes_free (related);
    // Numeric order, so preset10 follows preset9 instead of preset1 as a text sort would place it.
    std::sort (result.begin(), result.end(),
               [] (const auto& a, const auto& b) { return presetNumber (a.uri) < presetNumber (b.uri); });
    return result;
}

} // namespace orvenna::lv2test
