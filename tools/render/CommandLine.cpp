/*
 * Turns the program's arguments into a CommandLine, checking each option's value and range as it
 * is met and failing on the first bad argument. An ArgumentCursor walks the list: options that
 * take a value pull the following argument whatever it looks like, and anything not starting with
 * a dash is collected as a path. After the walk, a help or listing action ends parsing, and no
 * paths together with --save-preset becomes the savePreset action. Otherwise exactly an input and
 * an output are required, both resolved against the working folder. usageText holds the matching
 * help.
 */
#include "tools/render/CommandLine.h"
#include "tools/render/HitExport.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace ostrevane::orvenna::render
{
namespace
{
// Limits for the range checks below; the error messages spell out the same numbers, so both must
// change together.
constexpr double minimumBpm = 20.0;
constexpr double maximumBpm = 300.0;
constexpr int maximumBlockSize = 65536;
// In seconds, the upper bound for a fixed --tail.
constexpr double longestFixedTail = 600.0;
constexpr double latestSongPosition = 1.0e6;

std::optional<double> readNumber (const juce::String& text)
{
    // The text is trimmed first, so " 120 " is accepted; strtod needs the terminated C string.
    const auto utf8 = text.trim().toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);
    // Accepts only when strtod used every character: "120" passes, while "120bpm" stops at 'b' and
    // is refused, as are empty text, infinity and NaN.
    if (utf8.empty() || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<int> readWholeNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Digits only, so signs and decimals are refused; at most nine digits keeps getIntValue below
    // the int limit (999999999 at most), and the caller checks the real range.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 9)
        return std::nullopt;
    return trimmed.getIntValue();
}

/** Walks the arguments, handing out option values. */
struct ArgumentCursor
{
    // Refers to the caller's array, which must outlive the cursor.
    const juce::StringArray& arguments;
    int index = 0;

    bool done() const { return index >= arguments.size(); }
    juce::String next() { return arguments[index++]; }

    // Empty only when the option was the last argument; a following option such as --float is
    // taken as the value.
    std::optional<juce::String> nextValue()
    {
        if (done())
            return std::nullopt;
        return next();
    }
};
} // namespace

juce::String usageText()
{
    return "usage: orvenna-render IN OUT [options]\n"
           "       orvenna-render IN_FOLDER OUT_FOLDER [options]   renders every .wav .aif .aiff .flac file\n"
           "       orvenna-render --preset NAME --set ID=VALUE ... --save-preset FILE.orvenna\n"
           "       orvenna-render --list-presets | --list-parameters | --list-preset-keys | --help\n"
           "options:\n"
           "  --preset NAME|FILE.orvenna  a preset by name (any case) as the plug-in lists them, user\n"
           "                              presets first, then factory; or a preset file\n"
           "  --set ID=VALUE              set a parameter, after the preset; repeatable. VALUE in the\n"
           "                              parameter's own units or as shown: \"-6 dB\", \"70%\", \"1/8\", \"on\"\n"
           "  --bpm B                     host tempo for the motion lanes, 20 to 300 (default 120)\n"
           "  --song-position BEATS       song position of the input's first sample, 0 to 1000000 beats\n"
           "                              (default 0); \"Song\" motion lanes follow it\n"
           "  --block N                   samples per processing block, 1 to 65536 (default 512)\n"
           "  --plot OUT.png              draw input and output with the detected transients\n"
           "                              (in the folder form: a folder for one PNG per file)\n"
           "  --hits FILE.csv|FILE.mid    write every trigger: a CSV table (sample, seconds, engine,\n"
           "                              peak dBFS) or a MIDI file (note 36 per trigger, velocity from\n"
           "                              the hit's peak, at the --bpm tempo); single files only\n"
           "  --float                     write 32-bit float WAV samples instead of the input's depth\n"
           "  --tail SECONDS|auto         render on after the input ends, fed silence (default 0: the\n"
           "                              output is as long as the input); auto stops once the output\n"
           "                              stays below -90 dBFS for 50 ms, after at most 10 s\n"
           "  --save-preset FILE.orvenna  write the settings (after --preset and --set) as a preset file\n"
           "exit status: 0 done, 1 a file could not be read or written, 2 bad arguments\n";
}

CommandLineParseResult parseCommandLine (const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    CommandLineParseResult result;
    auto& commandLine = result.commandLine;
    juce::StringArray paths;
    ArgumentCursor cursor { arguments };

    // Returns a copy of result carrying the error; whatever was parsed before stays in it.
    auto fail = [&result] (const juce::String& message)
    {
        result.error = message;
        return result;
    };

    while (! cursor.done())
    {
        const auto argument = cursor.next();
        // Actions overwrite one another, so the last such flag wins, and paths given alongside are
        // ignored after the walk.
        if (argument == "--help" || argument == "-h")
            commandLine.action = CommandLine::Action::help;
        else if (argument == "--list-presets")
            commandLine.action = CommandLine::Action::listPresets;
        else if (argument == "--list-parameters")
            commandLine.action = CommandLine::Action::listParameters;
        else if (argument == "--list-preset-keys")
            commandLine.action = CommandLine::Action::listPresetKeys;
        else if (argument == "--float")
            commandLine.floatOutput = true;
        else if (argument == "--preset" || argument == "--set" || argument == "--bpm" || argument == "--song-position"
                 || argument == "--block" || argument == "--plot" || argument == "--tail" || argument == "--save-preset"
                 || argument == "--hits")
        {
            const auto value = cursor.nextValue();
            if (! value)
                return fail (argument + " needs a value");

            if (argument == "--preset")
            {
                // A second --preset is an error rather than an override, unlike --set, which
                // collects every value in order.
                if (commandLine.preset.isNotEmpty())
                    return fail ("--preset given more than once");
                commandLine.preset = *value;
            }
            else if (argument == "--set")
                commandLine.assignments.add (*value);
            else if (argument == "--bpm")
            {
                const auto bpm = readNumber (*value);
                // E.g. "--bpm 10" or "--bpm fast" fail, while 20 and 300 themselves are allowed.
                if (! bpm || *bpm < minimumBpm || *bpm > maximumBpm)
                    return fail ("--bpm must be a number from 20 to 300, got \"" + *value + "\"");
                commandLine.bpm = *bpm;
            }
            else if (argument == "--song-position")
            {
                const auto beats = readNumber (*value);
                if (! beats || *beats < 0.0 || *beats > latestSongPosition)
                    return fail ("--song-position must be a number of beats from 0 to 1000000, got \"" + *value + "\"");
                commandLine.songPosition = *beats;
            }
            else if (argument == "--block")
            {
                const auto size = readWholeNumber (*value);
                if (! size || *size < 1 || *size > maximumBlockSize)
                    return fail ("--block must be a whole number from 1 to 65536, got \"" + *value + "\"");
                commandLine.blockSize = *size;
            }
            else if (argument == "--tail")
            {
                const auto seconds = readNumber (*value);
                // The word auto is checked before the number and ignores case, so "AUTO" works
                // too; it carries 0 seconds.
                if (value->trim().equalsIgnoreCase ("auto"))
                    commandLine.tail = { TailSetting::Mode::untilQuiet, 0.0 };
                else if (seconds && *seconds >= 0.0 && *seconds <= longestFixedTail)
                    commandLine.tail = { TailSetting::Mode::fixed, *seconds };
                else
                    return fail ("--tail must be a number of seconds from 0 to 600 or \"auto\", got \"" + *value + "\"");
            }
            else if (argument == "--save-preset")
            {
                // Only the suffix is checked, ignoring case.
                if (! value->endsWithIgnoreCase (".orvenna"))
                    return fail ("--save-preset needs a file name ending in .orvenna, got \"" + *value + "\"");
                commandLine.presetToSave = workingDirectory.getChildFile (*value);
            }
            else if (argument == "--hits")
            {
                commandLine.hits = workingDirectory.getChildFile (*value);
                // The path is resolved first, and isHitFileName judges the result.
                if (! isHitFileName (commandLine.hits))
                    return fail ("--hits needs a file name ending in .csv or .mid, got \"" + *value + "\"");
            }
            else
                commandLine.plot = workingDirectory.getChildFile (*value);
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
            return fail ("unknown option " + argument + " (see --help)");
        else
            paths.add (argument);
    }

    // Help and listing actions need no paths, so a stray path is no error for them.
    if (commandLine.action != CommandLine::Action::render)
        return result;

    // With no paths, --save-preset alone makes the run only write the preset; with paths the
    // action stays render.
    if (paths.isEmpty() && commandLine.presetToSave != juce::File())
    {
        commandLine.action = CommandLine::Action::savePreset;
        return result;
    }

    // E.g. three paths give "got 3"; a lone "-" counts as a path, since only longer dash arguments
    // are taken as options.
    if (paths.size() != 2)
        return fail ("expected an input and an output path, got " + juce::String (paths.size()) + " (see --help)");

    commandLine.input = workingDirectory.getChildFile (paths[0]);
    commandLine.output = workingDirectory.getChildFile (paths[1]);
    return result;
}

} // namespace ostrevane::orvenna::render
