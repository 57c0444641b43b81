// orvenna-demo-loop: writes the synthesised two-bar drum loop the demo renders (demo/drum-loop.wav).
#include "tools/render/AudioFiles.h"
#include "tools/render/DrumLoop.h"

#include <iostream>

// Returns 2 for a wrong argument count and 1 when the file cannot be written, so a script can tell
// the two apart.
int main (int argc, char* argv[])
{
    using namespace ostrevane::orvenna::render;

    if (argc != 2)
    {
        std::cerr << "usage: orvenna-demo-loop OUT.wav" << std::endl;
        return 2;
    }

    constexpr double sampleRate = 44100.0;
    constexpr double bpm = 120.0;
    constexpr int bars = 2;
    // Two bars of 4/4 in samples: 44100 × 60 / 120 = 22050 samples per beat, × 4 beats × 2 bars =
    // 176400 samples, so the buffer holds the pattern exactly.
    const int length = static_cast<int> (sampleRate * 60.0 / bpm * 4.0 * bars);

    const auto loop = renderDrumHits (makeDrumPattern (sampleRate, bpm, bars), sampleRate, length);
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // { 16, false } asks for 16-bit integer samples; a relative OUT path resolves against the
    // current working directory.
    if (const auto error = writeAudioFile (target, loop, sampleRate, { 16, false }); error.isNotEmpty())
    {
        std::cerr << "orvenna-demo-loop: " << error << std::endl;
        return 1;
    }
    return 0;
}
