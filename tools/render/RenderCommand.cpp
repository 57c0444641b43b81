/*
 * Runs one parsed command line. runCommand answers the listing actions at once; for render and
 * save-preset it parses the ID=VALUE assignments, looks up the preset, collects both with the
 * render settings into a RenderRecipe, saves a preset when asked, then renders one file or every
 * audio file in a folder. Each renderFile builds a fresh processor, applies the preset and then
 * the assignments, opens the input, checks the output encoding and every path it will write,
 * streams the audio through renderStream into a sink, commits it, writes the optional plot and
 * hits files and prints the report. Every step returns an Outcome pairing an exit status with a
 * message, separating usage problems from file problems.
 */
#include "tools/render/RenderCommand.h"

#include "plugin/PluginProcessor.h"
#include "presets/PresetLibrary.h"
#include "tools/render/AudioFiles.h"
#include "tools/render/Configuration.h"
#include "tools/render/ParameterTable.h"
#include "tools/render/RenderReport.h"
#include "tools/render/Rendering.h"
#include "tools/render/HitExport.h"
#include "tools/render/WaveformPlot.h"

#include <algorithm>
#include <optional>

namespace ostrevane::orvenna::render
{
namespace
{
/** The outcome of one step: an exit status and, when it failed, why. */
struct Outcome
{
    // A default Outcome is success with no message, so {} returns success.
    int status = exitSuccess;
    juce::String error;

    bool failed() const { return status != exitSuccess; }
};

Outcome usageProblem (const juce::String& message)
{
    return { exitUsageProblem, message };
}
Outcome fileProblem (const juce::String& message)
{
    return { exitFileProblem, message };
}

/** Everything about a render that does not depend on the file. */
struct RenderRecipe
{
    std::optional<PresetSource> preset;
    std::vector<ParameterAssignment> assignments;
    RenderSettings settings;
    bool floatOutput = false;

    // Empty when no preset was given; the plot title then shows "Init".
    juce::String presetName() const { return preset ? preset->name : juce::String(); }
};

// The preset goes first so that values from the command line override it; a preset that fails to
// apply counts as a usage problem.
Outcome configure (OrvennaAudioProcessor& processor, const RenderRecipe& recipe)
{
    if (recipe.preset)
        if (const auto error = applyPreset (processor.parameterTree, *recipe.preset); error.isNotEmpty())
            return usageProblem (error);

    applyAssignments (processor.parameterTree, recipe.assignments);
    return {};
}

/** The files a render writes besides its audio output; each is optional. */
struct SideFiles
{
    juce::File plot;
    juce::File hits;
};

// Stops a render from overwriting its own input, or one side file from overwriting another; an
// empty juce::File means that side file was not asked for.
Outcome checkDistinctPaths (const juce::File& input, const juce::File& output, const SideFiles& side)
{
    if (isSameFile (input, output))
        return usageProblem ("output path is the input path: " + input.getFullPathName());
    if (side.plot != juce::File() && (isSameFile (side.plot, input) || isSameFile (side.plot, output)))
        return usageProblem ("plot path is the input or output path: " + side.plot.getFullPathName());
    if (side.hits != juce::File()
        && (isSameFile (side.hits, input) || isSameFile (side.hits, output) || isSameFile (side.hits, side.plot)))
        return usageProblem ("hits path is the input, output or plot path: " + side.hits.getFullPathName());
    return {};
}

/** Every file a render writes is checked before it starts, so no render is wasted on a path that
    cannot be written. */
Outcome checkOutputPaths (const juce::File& output, const SideFiles& side)
{
    if (const auto problem = checkWritablePath (output, "cannot write output file"); problem.isNotEmpty())
        return fileProblem (problem);
    if (side.plot != juce::File())
        if (const auto problem = checkWritablePath (side.plot, "cannot write plot file"); problem.isNotEmpty())
            return fileProblem (problem);
    if (side.hits != juce::File())
        if (const auto problem = checkWritablePath (side.hits, "cannot write hits file"); problem.isNotEmpty())
            return fileProblem (problem);
    return {};
}

Outcome renderFile (const juce::File& input, const juce::File& output, const SideFiles& side, const RenderRecipe& recipe,
                    const CommandConsole& console)
{
    const auto& plot = side.plot;
    // Checks run from cheapest to costliest: path identity, then the processor setup, then the
    // input, and the output is created only after every check has passed.
    if (const auto paths = checkDistinctPaths (input, output, side); paths.failed())
        return paths;

    OrvennaAudioProcessor processor;
    if (const auto configured = configure (processor, recipe); configured.failed())
        return configured;

    auto opened = AudioFileSource::open (input);
    if (opened.source == nullptr)
        return fileProblem (opened.error);
    auto& source = *opened.source;
    const auto& info = source.info();

    // Float output is 32-bit float; otherwise the output keeps the input's encoding, e.g. 24-bit
    // integer in gives 24-bit integer out.
    const SampleEncoding encoding = recipe.floatOutput ? SampleEncoding { 32, true } : info.encoding;
    if (const auto problem = checkOutputEncoding (output, encoding); problem.isNotEmpty())
        return usageProblem (problem);
    if (const auto paths = checkOutputPaths (output, side); paths.failed())
        return paths;

    auto created = AudioFileSink::open (output, info.sampleRate, encoding);
    if (created.sink == nullptr)
        return fileProblem (created.error);
    auto& sink = *created.sink;

    auto settings = recipe.settings;
    // The input file's rate replaces the recipe's, so each file of a folder renders at its own
    // rate.
    settings.sampleRate = info.sampleRate;
    // The length in seconds decides whether a progress bar is shown: 1323000 samples at 44100 Hz
    // is 30 seconds.
    const double seconds = static_cast<double> (info.lengthInSamples) / info.sampleRate;
    const auto rendered = renderStream (
        processor, info.lengthInSamples,
        [&source] (juce::AudioBuffer<float>& block, int numSamples) { return source.readNext (block, numSamples); },
        [&sink] (const juce::AudioBuffer<float>& block, int numSamples) { return sink.write (block, numSamples); }, settings,
        console.progressFor ? console.progressFor (seconds) : nullptr);

    // A read failure is reported with the source's own message about the file being cut short.
    if (rendered.status == StreamResult::Status::readFailed)
        return fileProblem (source.truncatedError());
    if (rendered.status == StreamResult::Status::writeFailed)
        return fileProblem ("cannot write output file: " + output.getFullPathName());
    // The output is finalised only after the whole stream went through; a commit error fails the
    // render before any side file is written.
    if (const auto error = sink.commit(); error.isNotEmpty())
        return fileProblem (error);

    const auto& stats = rendered.stats;
    const auto presetName = recipe.presetName();
    // The plot and hits files are written only once the audio has been committed.
    if (plot != juce::File())
    {
        const auto title = input.getFileName() + "  ->  " + output.getFileName()
                           + "   preset: " + (presetName.isEmpty() ? juce::String ("Init") : presetName);
        const auto image = drawWaveformPlot (stats.inputPicture, stats.outputPicture, stats.transientStarts, title);
        if (const auto error = writePlot (plot, image); error.isNotEmpty())
            return fileProblem (error);
    }
    if (side.hits != juce::File())
        if (const auto error = writeHitFile (side.hits, stats.triggers, info.sampleRate, settings.bpm); error.isNotEmpty())
            return fileProblem (error);

    // The report is printed last, only when every file of this render was written.
    console.print (
        formatReport ({ input, output, presetName, info.sampleRate, info.lengthInSamples, info.fileChannels, encoding }, stats));
    return {};
}

juce::Array<juce::File> audioFilesIn (const juce::File& folder)
{
    juce::Array<juce::File> files;
    // Only the folder's own files: no subfolders, symlinks not followed.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        if (hasAudioFileExtension (file) && ! file.isHidden())
            files.add (file);
    // Hidden files are skipped and the list is sorted, so files always render in the same order.
    files.sort();
    return files;
}

juce::String plotNameFor (const juce::File& audioFile)
{
    return audioFile.getFileNameWithoutExtension() + ".png";
}

// An empty File means the folder was not asked for; an existing file in its place is a usage
// problem; a missing folder is created.
Outcome prepareFolder (const juce::File& folder)
{
    if (folder == juce::File() || folder.isDirectory())
        return {};
    if (folder.existsAsFile())
        return usageProblem ("expected a folder, found a file: " + folder.getFullPathName());
    return folder.createDirectory() ? Outcome {} : fileProblem ("cannot create folder: " + folder.getFullPathName());
}

int renderFolder (const CommandLine& commandLine, const RenderRecipe& recipe, const CommandConsole& console)
{
    const auto& input = commandLine.input;
    const auto& output = commandLine.output;
    auto report = [&console] (const Outcome& outcome)
    {
        if (outcome.failed())
            console.printError (outcome.error);
        return outcome.status;
    };

    // A folder cannot be its own output, or every output file would overwrite its input.
    if (isSameFile (input, output))
        return report (usageProblem ("output folder is the input folder: " + input.getFullPathName()));
    // A folder run has no single triggers file, so --hits is refused before any work.
    if (commandLine.hits != juce::File())
        return report (usageProblem ("--hits writes the triggers of one file; it does not take a folder"));

    const auto files = audioFilesIn (input);
    if (files.isEmpty())
        return report (fileProblem ("no .wav, .aif, .aiff or .flac files in folder: " + input.getFullPathName()));

    // Both the output folder and the plot folder are prepared before the first render, so a folder
    // problem stops the run early.
    for (const auto& folder : { output, commandLine.plot })
        if (const auto prepared = prepareFolder (folder); prepared.failed())
            return report (prepared);

    int status = exitSuccess;
    for (const auto& file : files)
    {
        // Each plot is named after its input file, e.g. kick.wav gives kick.png in the plot
        // folder.
        const auto plot = commandLine.plot == juce::File() ? juce::File() : commandLine.plot.getChildFile (plotNameFor (file));
        // Each output keeps its input's file name inside the output folder.
        const auto outcome = renderFile (file, output.getChildFile (file.getFileName()), { plot, {} }, recipe, console);
        // File problems do not stop the run; the largest status seen becomes the exit status.
        status = std::max (status, report (outcome));
        if (outcome.status == exitUsageProblem)
            break; // the same arguments would fail for every other file too
    }
    return status;
}
/** Writes the recipe's settings (the preset, then the values set) as a preset document named after the file. */
Outcome savePreset (const juce::File& file, const RenderRecipe& recipe)
{
    // The path is checked before a processor is built, so an unwritable path fails at once.
    if (const auto problem = checkWritablePath (file, "cannot write preset file"); problem.isNotEmpty())
        return fileProblem (problem);

    OrvennaAudioProcessor processor;
    if (const auto configured = configure (processor, recipe); configured.failed())
        return configured;

    // The preset is named after the file's base name, e.g. "bright.orvenna" saves a preset named
    // "bright".
    const auto saved = presets::savePresetToFile (processor.parameterTree, file.getFileNameWithoutExtension(), file);
    return saved.success ? Outcome {} : fileProblem (saved.errorMessage);
}
} // namespace

int runCommand (const CommandLine& commandLine, const CommandConsole& console)
{
    // Found once and used by both the listing and the preset lookup.
    const auto userPresetFolder = presets::getPresetDirectory();
    switch (commandLine.action)
    {
        case CommandLine::Action::help: console.print (usageText()); return exitSuccess;
        case CommandLine::Action::listPresets: console.print (describePresetList (userPresetFolder)); return exitSuccess;
        case CommandLine::Action::listParameters: console.print (makeParameterTableMarkdown()); return exitSuccess;
        case CommandLine::Action::listPresetKeys: console.print (makePresetKeyTableMarkdown()); return exitSuccess;
        case CommandLine::Action::render:
        case CommandLine::Action::savePreset: break;
    }

    // Prints the outcome's message and hands back its status as the exit code.
    auto fail = [&console] (const Outcome& outcome)
    {
        console.printError (outcome.error);
        return outcome.status;
    };

    // Assignments are read first; the first unreadable one stops the command as a usage problem.
    const auto parsed = parseAssignments (commandLine.assignments);
    if (parsed.error.isNotEmpty())
        return fail (usageProblem (parsed.error));

    RenderRecipe recipe { {},
                          parsed.assignments,
                          { 44100.0, commandLine.blockSize, commandLine.bpm, commandLine.tail, commandLine.songPosition },
                          commandLine.floatOutput };
    if (commandLine.preset.isNotEmpty())
    {
        const auto lookup = lookUpPreset (commandLine.preset, userPresetFolder);
        if (lookup.error.isNotEmpty())
            return fail (usageProblem (lookup.error));
        // Lookup warnings, such as unknown keys or clamped values, are printed but do not stop the
        // command.
        for (const auto& warning : lookup.warnings)
            console.printError ("warning: " + warning);
        recipe.preset = lookup.source;
    }

    // The preset is saved before any render, for both actions, and a failed save ends the command
    // before audio is touched.
    if (commandLine.presetToSave != juce::File())
        if (const auto saved = savePreset (commandLine.presetToSave, recipe); saved.failed())
            return fail (saved);

    if (commandLine.action == CommandLine::Action::savePreset)
        return exitSuccess;

    // A folder as input switches to rendering every audio file in it.
    if (commandLine.input.isDirectory())
        return renderFolder (commandLine, recipe, console);

    const auto outcome =
        renderFile (commandLine.input, commandLine.output, { commandLine.plot, commandLine.hits }, recipe, console);
    // renderFile has already printed the report on success, so only a failure's message is printed
    // here.
    return outcome.failed() ? fail (outcome) : exitSuccess;
}

} // namespace ostrevane::orvenna::render
