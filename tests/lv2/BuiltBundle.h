#pragma once

#include "parameters/ParameterDefinitions.h"

#include <lilv/lilv.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orvenna::lv2test
{

/** Names a table-driven test case after its parameter's ID. */
struct ParameterIdName
{
    template <typename TestInfo>
    std::string operator() (const TestInfo& testInfo) const
    {
        return testInfo.param.id;
    }
};

/** The URI under which LV2 hosts address one of our parameters. */
std::string parameterUri (const std::string& id);

struct NodeDeleter
{
    void operator() (LilvNode* node) const { lilv_node_free (node); }
};
using Node = std::unique_ptr<LilvNode, NodeDeleter>;

struct ScalePointEntry
{
    float value = 0.0f;
    std::string label;
};

struct PresetEntry
{
    std::string uri;
    std::string label;
};

/** A lilv world that knows only the freshly built bundle, so that a copy installed in ~/.lv2
    cannot stand in for it. */
class BuiltBundle
{
public:
    BuiltBundle();
    ~BuiltBundle();
    BuiltBundle (const BuiltBundle&) = delete;
    BuiltBundle& operator= (const BuiltBundle&) = delete;

    LilvWorld* world() const { return lilvWorld; }

    /** Our plug-in, found by our URI; null when the manifest describes it under another. */
    const LilvPlugin* plugin() const;

    Node uri (const std::string& text) const;

    /** Every object of the plug-in for this predicate, as URIs. */
    std::vector<std::string> pluginObjects (const char* predicate) const;

    std::optional<float> number (const std::string& subject, const char* predicate) const;
    std::optional<std::string> text (const std::string& subject, const char* predicate) const;
    bool holds (const std::string& subject, const char* predicate, const char* object) const;

    /** A parameter's scale points, ordered by value. */
    std::vector<ScalePointEntry> scalePoints (const std::string& subject) const;

    /** The presets that apply to the plug-in, ordered by the number the LV2 wrapper gives them. */
    std::vector<PresetEntry> presets() const;

private:
    LilvWorld* lilvWorld = nullptr;
};

} // namespace orvenna::lv2test

namespace ostrevane::orvenna::parameters
{
/** Lets test failures name the parameter instead of dumping its bytes. */
inline void PrintTo (const ParameterDefinition& definition, std::ostream* out)
{
    *out << definition.id;
}
} // namespace ostrevane::orvenna::parameters
