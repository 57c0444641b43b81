// orvenna_vst3_reference_renders <folder>: writes the built VST3's render of every factory program
// over the recorded drum pattern into the folder, as 32-bit float WAV files. The Windows tests
// compare the Windows VST3's renders with these (see tools/windows-tests.sh).
#include "PluginHostSupport.h"
#include "RecordedDrumRenders.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-')
    {
        std::cerr << "usage: orvenna_vst3_reference_renders <folder>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    using namespace orvenna::testing;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto drums = readRecordedDrumPattern();
    if (drums.audio.getNumSamples() == 0 || ! folder.createDirectory())
    {
        std::cerr << "cannot read the drum kit " << ORVENNA_DRUM_KIT_DIR << " or create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const auto description = describeBuiltVst3();
    if (description == nullptr)
        return 1;

    juce::VST3PluginFormat format;
    juce::String error;
    const auto probe = format.createInstanceFromDescription (*description, drums.sampleRate, 512, error);
    if (probe == nullptr)
    {
        std::cerr << "cannot load the VST3: " << error << "\n";
        return 1;
    }

    for (int program = 0; program < probe->getNumPrograms(); ++program)
    {
        auto instance = format.createInstanceFromDescription (*description, drums.sampleRate, 512, error);
        const auto file = folder.getChildFile (referenceRenderName (program));
        if (instance == nullptr || ! writeFloatWav (file, renderFactoryProgram (*instance, program, drums), drums.sampleRate))
        {
            std::cerr << "cannot render program " << program << " into " << file.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
