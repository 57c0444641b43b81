#pragma once

#include "support/BareProcessor.h"

#include "parameters/ParameterDefinitions.h"
#include "parameters/ParameterFactory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace presettest
{
namespace params = ostrevane::orvenna::parameters;

using ParameterValues = std::map<std::string, float>;

inline float valueOf (juce::AudioProcessorValueTreeState& tree, const std::string& id)
{
    const auto* raw = tree.getRawParameterValue (id);
    return raw != nullptr ? raw->load() : std::nanf ("");
}

inline void setValue (juce::AudioProcessorValueTreeState& tree, const std::string& id, float value)
{
    auto* parameter = tree.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Every parameter of the table with its present value. */
inline ParameterValues readAllValues (juce::AudioProcessorValueTreeState& tree)
{
    ParameterValues values;

    for (const auto& definition : params::getParameterDefinitions())
        values[definition.id] = valueOf (tree, definition.id);

    return values;
}

/** A value inside the range that differs from the default, for every kind of parameter. */
inline float nonDefaultValue (const params::ParameterDefinition& definition)
{
    switch (definition.kind)
    {
        case params::ParameterKind::Bool: return 1.0f - definition.defaultValue;
        case params::ParameterKind::Choice: return std::fmod (definition.defaultValue + 1.0f, definition.maxValue + 1.0f);
        case params::ParameterKind::Float: break;
    }

    const auto candidate = definition.minValue + 0.37f * (definition.maxValue - definition.minValue);
    return std::abs (candidate - definition.defaultValue) > 1.0e-3f
               ? candidate
               : definition.minValue + 0.71f * (definition.maxValue - definition.minValue);
}

/** Moves every parameter away from its default. */
inline void setEveryParameterAwayFromDefault (juce::AudioProcessorValueTreeState& tree)
{
    for (const auto& definition : params::getParameterDefinitions())
        setValue (tree, definition.id, nonDefaultValue (definition));
}

/** Values that went through a parameter's normalised form may move by a rounding step. */
inline float toleranceFor (const std::string& id)
{
    const auto* definition = params::findParameterDefinition (id);
    return definition != nullptr ? 1.0e-6f * std::max (1.0f, definition->maxValue - definition->minValue) : 0.0f;
}

inline void expectValuesNear (const ParameterValues& actual, const ParameterValues& expected)
{
    for (const auto& [id, value] : expected)
    {
        ASSERT_EQ (actual.count (id), 1u) << id;
        EXPECT_NEAR (actual.at (id), value, toleranceFor (id)) << id;
    }
}

inline void expectAtDefault (juce::AudioProcessorValueTreeState& tree, const std::string& id)
{
    const auto* definition = params::findParameterDefinition (id);
    ASSERT_NE (definition, nullptr) << id;
    EXPECT_NEAR (valueOf (tree, id), definition->defaultValue, toleranceFor (id)) << id;
}

/** A processor whose tree lacks one parameter of the table, for the paths that must notice. */
class ProcessorMissingParameter : public test_support::BareProcessor
{
public:
    explicit ProcessorMissingParameter (const std::string& missingId) : BareProcessor (layoutWithout (missingId)) {}

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout layoutWithout (const std::string& missingId)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        for (const auto& definition : params::getParameterDefinitions())
            if (definition.id != missingId)
                layout.add (params::createJuceParameter (definition));

        return layout;
    }
};

#ifndef _WIN32
/** Points the per-user application-data folder at a fresh temporary folder for the fixture's
    lifetime. On Linux the framework finds it under $HOME/.config, so HOME is redirected (Windows
    asks the shell for it, whatever the environment says). */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const auto* home = std::getenv ("HOME"))
            previousHome = home;

        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (previousHome)
            ::setenv ("HOME", previousHome->c_str(), 1);
        else
            ::unsetenv ("HOME");

        folder.deleteRecursively();
    }

    // A random name: test programs run in parallel, and a name merely free at the time of asking
    // can be taken by another process before this one creates it.
    const juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getNonexistentChildFile ("orvenna-home-" + juce::String::toHexString (juce::Random().nextInt64()), "", false);

private:
    std::optional<std::string> previousHome;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
#endif

} // namespace presettest
