#pragma once

#include "parameters/ParameterDefinitions.h"

#include <juce_core/juce_core.h>

namespace ostrevane::orvenna::parameters
{

/** A parameter and the value to give it, in the parameter's own units. */
struct ParameterAssignment
{
    const ParameterDefinition* definition = nullptr;
    float value = 0.0f;
};

/** The assignment read from one text, or a one-line message saying what could not be read. */
struct AssignmentParseResult
{
    ParameterAssignment assignment;
    juce::String error;

    bool ok() const { return error.isEmpty(); }
};

/** Reads "ID=VALUE". The value is either a number in the parameter's own units ("0.7", "-6",
    a linear factor for gains, a choice index) or the text a host shows: "-6 dB", "70%", "2000 Hz",
    "2 kHz", "30 ms", "1/8", "Impulse", "on". Choice labels are matched before indices, so
    eng_cycle_hold=2 means the hold labelled "2". A value whose display text lies within the range
    the display shows is clamped to the true range (syn_imp_res=100% gives its top, 99.5%); values
    beyond that are refused. */
AssignmentParseResult parseAssignment (const juce::String& text);

/** The value a text stands for, or an error naming the parameter and what it accepts. */
AssignmentParseResult parseParameterValue (const ParameterDefinition& definition, const juce::String& valueText);

/** The range as a producer reads it: "-15.0 dB to 15.0 dB", "0% to 100%", "Noise, Impulse, ...". */
juce::String describeRange (const ParameterDefinition& definition);

} // namespace ostrevane::orvenna::parameters
