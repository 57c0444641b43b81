// orvenna-render: runs audio files through the plug-in's processor from the command line.
#include "tools/render/RenderCommand.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <unistd.h>

namespace
{
using namespace ostrevane::orvenna::render;

/** Renders shorter than this finish before a progress bar would be worth reading. */
constexpr double secondsWorthAProgressBar = 20.0;

// No bar for renders under 20 seconds or when stderr is not a terminal, so logs and pipes never
// get carriage-return output.
std::function<void (double)> makeProgressBar (double seconds)
{
    if (seconds < secondsWorthAProgressBar || ! isatty (STDERR_FILENO))
        return nullptr;

    // shown starts at -1 so the first call draws; after that the line is redrawn only when the
    // rounded percent changes.
    return [shown = -1] (double fraction) mutable
    {
        constexpr int width = 40;
        const int percent = juce::roundToInt (fraction * 100.0);
        if (percent == shown)
            return;
        shown = percent;
        // Integer division, so 37 percent fills 37 × 40 / 100 = 14 of 40 cells.
        const int filled = percent * width / 100;
        std::cerr << "\r[" << std::string (static_cast<size_t> (filled), '#')
                  << std::string (static_cast<size_t> (width - filled), ' ') << "] " << percent << "%"
                  << (percent >= 100 ? "\r\x1b[K" : "") << std::flush;
    };
}
} // namespace

int main (int argc, char* argv[])
{
    // Starts JUCE's runtime for the whole run, before any processor or file is created.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // Reports go to stdout as given; errors go to stderr prefixed with the tool's name.
    const CommandConsole console { [] (const juce::String& text) { std::cout << text << std::flush; },
                                   [] (const juce::String& message) { std::cerr << "orvenna-render: " << message << std::endl; },
                                   makeProgressBar };

    // A command line that cannot be parsed ends with the usage status before anything is read or
    // written.
    const auto parsed = parseCommandLine (arguments, juce::File::getCurrentWorkingDirectory());
    if (parsed.error.isNotEmpty())
    {
        console.printError (parsed.error);
        return exitUsageProblem;
    }
    return runCommand (parsed.commandLine, console);
}
