#pragma once

#include "tools/render/CommandLine.h"
#include "parameters/ParameterValueText.h"

#include <functional>
#include <vector>

namespace ostrevane::orvenna::render
{

/** The program's exit statuses. */
enum ExitStatus : int
{
    exitSuccess = 0,
    exitFileProblem = 1, // an input could not be read or an output could not be written
    exitUsageProblem = 2 // bad arguments: options, preset, parameter, value, paths
};

/** Where the command's words go: the report, one-line errors, and the progress of long renders. */
struct CommandConsole
{
    std::function<void (const juce::String&)> print;
    std::function<void (const juce::String&)> printError;
    /** Called before a render with its length in seconds; returns the progress callback to use, or none. */
    std::function<std::function<void (double)> (double seconds)> progressFor;
};

/** Runs the command line: a file, a folder of files, or a listing. Returns the exit status. */
int runCommand (const CommandLine& commandLine, const CommandConsole& console);

} // namespace ostrevane::orvenna::render
