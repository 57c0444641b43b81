#include "tools/render/RenderCommand.h"

#include "plugin/PluginProcessor.h"
#include "tools/render/AudioFiles.h"
#include "tools/render/Configuration.h"
#include "tools/render/ParameterTable.h"
#include "tools/render/RenderReport.h"
#include "tools/render/Rendering.h"
#include "tools/render/WaveformPlot.h"

#include <algorithm>

namespace ostrevane::orvenna::render
{
namespace
{
/** The outcome of one step: an exit status and, when it failed, why. */
struct Outcome
{
    int status = exitSuccess;
    juce::String error;

    bool failed() const { return status != exitSuccess; }
};

Outcome usageProblem (const juce::String& message) { return { exitUsageProblem, message }; }
Outcome fileProblem (const juce::String& message) { return { exitFileProblem, message }; }

/** Everything about a render that does not depend on the file. */
struct RenderRecipe
{
    juce::String preset;
    std::vector<ParameterAssignment> assignments;
    RenderSettings settings;
    bool floatOutput = false;
};

Outcome configure (OrvennaAudioProcessor& processor, const RenderRecipe& recipe)
{
    if (recipe.preset.isNotEmpty())
        if (const auto error = applyPresetByNameOrFile (processor.parameterTree, recipe.preset); error.isNotEmpty())
            return usageProblem (error);

    applyAssignments (processor.parameterTree, recipe.assignments);
    return {};
}

Outcome checkDistinctPaths (const juce::File& input, const juce::File& output, const juce::File& plot)
{
    if (isSameFile (input, output))
        return usageProblem ("output path is the input path: " + input.getFullPathName());
    if (plot != juce::File() && (isSameFile (plot, input) || isSameFile (plot, output)))
        return usageProblem ("plot path is the input or output path: " + plot.getFullPathName());
    return {};
}

Outcome renderFile (const juce::File& input, const juce::File& output, const juce::File& plot,
                    const RenderRecipe& recipe, const CommandConsole& console)
{
    if (const auto paths = checkDistinctPaths (input, output, plot); paths.failed())
        return paths;

    OrvennaAudioProcessor processor;
    if (const auto configured = configure (processor, recipe); configured.failed())
        return configured;

    auto read = readAudioFile (input);
    if (read.error.isNotEmpty())
        return fileProblem (read.error);
    auto& content = read.content;

    const SampleEncoding encoding = recipe.floatOutput ? SampleEncoding { 32, true } : content.encoding;
    if (const auto problem = checkOutputEncoding (output, encoding); problem.isNotEmpty())
        return usageProblem (problem);

    const juce::AudioBuffer<float> original = plot != juce::File() ? content.audio : juce::AudioBuffer<float>();
    auto settings = recipe.settings;
    settings.sampleRate = content.sampleRate;
    const double seconds = content.audio.getNumSamples() / content.sampleRate;
    const auto stats = renderThroughProcessor (processor, content.audio, settings,
                                               console.progressFor ? console.progressFor (seconds) : nullptr);

    if (const auto error = writeAudioFile (output, content.audio, content.sampleRate, encoding); error.isNotEmpty())
        return fileProblem (error);

    if (plot != juce::File())
    {
        const auto title = input.getFileName() + "  ->  " + output.getFileName() + "   preset: "
                         + (recipe.preset.isEmpty() ? juce::String ("Init") : recipe.preset);
        const auto image = drawWaveformPlot (original, content.audio, stats.transientStarts, title);
        if (const auto error = writePlot (plot, image); error.isNotEmpty())
            return fileProblem (error);
    }

    console.print (formatReport ({ input, output, recipe.preset, content.sampleRate,
                                   content.audio.getNumSamples(), content.fileChannels },
                                 stats));
    return {};
}

juce::Array<juce::File> audioFilesIn (const juce::File& folder)
{
    juce::Array<juce::File> files;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        if (hasAudioFileExtension (file) && ! file.isHidden())
            files.add (file);
    files.sort();
    return files;
}

juce::String plotNameFor (const juce::File& audioFile)
{
    return audioFile.getFileNameWithoutExtension() + ".png";
}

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
    auto report = [&console] (const Outcome& outcome) {
        if (outcome.failed())
            console.printError (outcome.error);
        return outcome.status;
    };

    if (isSameFile (input, output))
        return report (usageProblem ("output folder is the input folder: " + input.getFullPathName()));

    const auto files = audioFilesIn (input);
    if (files.isEmpty())
        return report (fileProblem ("no .wav, .aif, .aiff or .flac files in folder: " + input.getFullPathName()));

    for (const auto& folder : { output, commandLine.plot })
        if (const auto prepared = prepareFolder (folder); prepared.failed())
            return report (prepared);

    int status = exitSuccess;
    for (const auto& file : files)
    {
        const auto plot = commandLine.plot == juce::File() ? juce::File() : commandLine.plot.getChildFile (plotNameFor (file));
        const auto outcome = renderFile (file, output.getChildFile (file.getFileName()), plot, recipe, console);
        status = std::max (status, report (outcome));
        if (outcome.status == exitUsageProblem)
            break; // the same arguments would fail for every other file too
    }
    return status;
}
} // namespace

int runCommand (const CommandLine& commandLine, const CommandConsole& console)
{
    switch (commandLine.action)
    {
        case CommandLine::Action::help:
            console.print (usageText());
            return exitSuccess;
        case CommandLine::Action::listPresets:
            for (const auto& name : getFactoryPresetNames())
                console.print (name + "\n");
            return exitSuccess;
        case CommandLine::Action::listParameters:
            console.print (makeParameterTableMarkdown());
            return exitSuccess;
        case CommandLine::Action::render:
            break;
    }

    const auto parsed = parseAssignments (commandLine.assignments);
    if (parsed.error.isNotEmpty())
    {
        console.printError (parsed.error);
        return exitUsageProblem;
    }

    const RenderRecipe recipe { commandLine.preset, parsed.assignments,
                                { 44100.0, commandLine.blockSize, commandLine.bpm }, commandLine.floatOutput };

    if (commandLine.input.isDirectory())
        return renderFolder (commandLine, recipe, console);

    const auto outcome = renderFile (commandLine.input, commandLine.output, commandLine.plot, recipe, console);
    if (outcome.failed())
        console.printError (outcome.error);
    return outcome.status;
}

} // namespace ostrevane::orvenna::render
