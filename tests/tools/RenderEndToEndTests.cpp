// The real orvenna-render program on real files in a temporary folder.
#include "RenderFixture.h"

#include "tools/render/WaveformPlot.h"

using namespace ostrevane::orvenna::render;

namespace
{
struct FormatCase
{
    const char* name;
    const char* extension;
    double sampleRate;
    SampleEncoding encoding;
    // Compared with the reader's format name for the rendered file, for example "WAV file" or
    // "AIFF file".
    const char* formatName; // as JUCE's reader names it
};

class RenderFormats : public RenderFixture, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P (RenderFormats, KeepsFormatDepthRateAndLengthAndAppliesThePreset)
{
    const auto& format = GetParam();
    // The extension alone chooses the format, so .aif and .aiff must both be read and written as
    // AIFF.
    const auto input = writeHitTrain (juce::String ("in") + format.extension, format.sampleRate, true, format.encoding);
    const auto output = file (juce::String ("out") + format.extension);

    const auto run = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--preset", "Punchy Drums" });
    ASSERT_EQ (run.exitStatus, 0) << run.output;

    const auto original = readBack (input);
    const auto rendered = readBack (output);
    EXPECT_EQ (rendered.formatName, format.formatName);
    EXPECT_EQ (rendered.encoding.bitsPerSample, format.encoding.bitsPerSample);
    EXPECT_EQ (rendered.encoding.floatingPoint, format.encoding.floatingPoint);
    EXPECT_EQ (rendered.sampleRate, format.sampleRate);
    EXPECT_EQ (rendered.fileChannels, 2);
    // Same sample count as the input: the render neither adds a tail nor drops samples for the
    // options given here.
    EXPECT_EQ (rendered.audio.getNumSamples(), original.audio.getNumSamples());
    // Punchy Drums lifts the attacks by 6 dB and adds output gain: the file must have changed a lot.
    EXPECT_GT (largestDifference (rendered.audio, original.audio), 0.05f);
    EXPECT_TRUE (run.output.contains ("Impulse")) << run.output;
}

INSTANTIATE_TEST_SUITE_P (EachFormat, RenderFormats,
                          ::testing::Values (FormatCase { "Wav16", ".wav", 44100.0, { 16, false }, "WAV file" },
                                             FormatCase { "Wav24At96k", ".wav", 96000.0, { 24, false }, "WAV file" },
                                             FormatCase { "WavFloatAt22k", ".wav", 22050.0, { 32, true }, "WAV file" },
                                             FormatCase { "Aiff16", ".aiff", 44100.0, { 16, false }, "AIFF file" },
                                             FormatCase { "Aif24At48k", ".aif", 48000.0, { 24, false }, "AIFF file" },
                                             FormatCase { "Flac16", ".flac", 44100.0, { 16, false }, "FLAC file" },
                                             FormatCase { "Flac24At48k", ".flac", 48000.0, { 24, false }, "FLAC file" }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

using RenderTests = RenderFixture;

TEST_F (RenderTests, FloatOnRequestWritesThirtyTwoBitFloat)
{
    const auto input = writeHitTrain ("in.wav");
    const auto run = runRenderer ({ input.getFullPathName(), path ("out.wav"), "--float" });
    ASSERT_EQ (run.exitStatus, 0) << run.output;

    const auto rendered = readBack (file ("out.wav"));
    EXPECT_EQ (rendered.encoding.bitsPerSample, 32);
    EXPECT_TRUE (rendered.encoding.floatingPoint);
}

// Exact equality requires the stereo hit train to carry the mono signal on both channels, and the
// renderer to treat a mono file as that stereo pair.
TEST_F (RenderTests, MonoInputIsRenderedAsBothChannelsOfTheSameStereoSignal)
{
    const auto mono = writeHitTrain ("mono.wav", 44100.0, false);
    const auto stereo = writeHitTrain ("stereo.wav", 44100.0, true);
    ASSERT_EQ (runRenderer ({ mono.getFullPathName(), path ("mono-out.wav"), "--preset", "Dust Machine" }).exitStatus, 0);
    ASSERT_EQ (runRenderer ({ stereo.getFullPathName(), path ("stereo-out.wav"), "--preset", "Dust Machine" }).exitStatus, 0);

    const auto fromMono = readBack (file ("mono-out.wav"));
    EXPECT_EQ (readBack (mono).fileChannels, 1);
    EXPECT_EQ (fromMono.fileChannels, 2);
    EXPECT_EQ (largestDifference (fromMono.audio, readBack (file ("stereo-out.wav")).audio), 0.0f);
}

TEST_F (RenderTests, ReportCountsTheKnownNumberOfHits)
{
    // Writes "hits.wav" again at each rate, replacing the earlier one; "2.000 s" at both rates
    // means the hit train lasts two seconds whatever the rate.
    for (const double sampleRate : { 44100.0, 48000.0 })
    {
        const auto input = writeHitTrain ("hits.wav", sampleRate);
        const auto run = runRenderer ({ input.getFullPathName(), path ("out.wav") });
        ASSERT_EQ (run.exitStatus, 0) << run.output;
        // The report pads each label with spaces to a fixed column, so the match includes those
        // spaces.
        EXPECT_TRUE (run.output.contains ("transients      " + juce::String (hitTrainHits) + " detected")) << run.output;
        EXPECT_TRUE (run.output.contains ("duration        2.000 s")) << run.output;
    }
}

TEST_F (RenderTests, SilenceHasNoTransientsAndNoEngineFires)
{
    const auto silence = file ("silence.wav");
    // 44100 stereo samples at 44100 Hz, one second of zeros; writeAudioFile returns an empty
    // string on success.
    juce::AudioBuffer<float> audio (2, 44100);
    audio.clear();
    ASSERT_TRUE (writeAudioFile (silence, audio, 44100.0, { 16, false }).isEmpty());

    const auto run = runRenderer ({ silence.getFullPathName(), path ("out.wav") });
    ASSERT_EQ (run.exitStatus, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("0 detected (0 triggers)")) << run.output;
    EXPECT_TRUE (run.output.contains ("engines fired   none")) << run.output;
    // The peak of all-zero audio is reported as -inf dBFS, both in and out.
    EXPECT_TRUE (run.output.contains ("-inf dBFS / -inf dBFS")) << run.output;
}

TEST_F (RenderTests, CyclingPresetReportsEveryEngineItFired)
{
    const auto input = writeHitTrain ("in.wav");
    const auto run = runRenderer ({ input.getFullPathName(), path ("out.wav"), "--preset", "Cycle Sketch" });
    ASSERT_EQ (run.exitStatus, 0) << run.output;
    // Ping-pong with a hold of two over eight hits of several transient samples each moves through
    // more than one engine; without cycling only the selected one would fire.
    const auto enginesLine = juce::StringArray::fromLines (run.output)[7];
    EXPECT_TRUE (enginesLine.startsWith ("engines fired")) << run.output;
    EXPECT_GE (juce::StringArray::fromTokens (enginesLine.fromFirstOccurrenceOf ("fired", false, false), ",", "").size(), 3)
        << run.output;
}

TEST_F (RenderTests, PresetByNameIgnoresCase)
{
    const auto input = writeHitTrain ("in.wav");
    ASSERT_EQ (runRenderer ({ input.getFullPathName(), path ("exact.wav"), "--preset", "Snap Gate" }).exitStatus, 0);
    ASSERT_EQ (runRenderer ({ input.getFullPathName(), path ("shouted.wav"), "--preset", "SNAP gate" }).exitStatus, 0);
    // The render without a preset gives the baseline that the preset must differ from by more than
    // 0.01.
    ASSERT_EQ (runRenderer ({ input.getFullPathName(), path ("init.wav") }).exitStatus, 0);

    const auto exact = readBack (file ("exact.wav"));
    EXPECT_EQ (largestDifference (exact.audio, readBack (file ("shouted.wav")).audio), 0.0f);
    EXPECT_GT (largestDifference (exact.audio, readBack (file ("init.wav")).audio), 0.01f);
}

TEST_F (RenderTests, PresetFileGivesTheSameSoundAsItsValuesSetByHand)
{
    const auto input = writeHitTrain ("in.wav");
    const auto preset = file ("My Kit.orvenna");
    // The JSON names map to the parameter IDs set by hand below: synth_engine to syn_engine,
    // synth_level to syn_level, and motion.sustain's enabled, rate, depth and shape to mot_sus_en,
    // mot_sus_rate, mot_sus_depth and mot_sus_shape.
    ASSERT_TRUE (preset.replaceWithText (R"({"name":"My Kit","attack":9,"synth_engine":2,"synth_level":0.5,)"
                                         R"("motion":{"sustain":{"enabled":true,"rate":6,"depth":0.8,"shape":1}}})"));

    const auto byFile = runRenderer ({ input.getFullPathName(), path ("file.wav"), "--preset", preset.getFullPathName() });
    ASSERT_EQ (byFile.exitStatus, 0) << byFile.output;
    const auto byHand = runRenderer ({ input.getFullPathName(), path ("hand.wav"), "--set", "attack=9", "--set", "syn_engine=2",
                                       "--set", "syn_level=0.5", "--set", "mot_sus_en=1", "--set", "mot_sus_rate=6", "--set",
                                       "mot_sus_depth=0.8", "--set", "mot_sus_shape=1" });
    ASSERT_EQ (byHand.exitStatus, 0) << byHand.output;

    EXPECT_EQ (largestDifference (readBack (file ("file.wav")).audio, readBack (file ("hand.wav")).audio), 0.0f);
    // Engine value 2 is FM, the third in the order Noise, Impulse, FM given in the unknown-choice
    // message.
    EXPECT_TRUE (byFile.output.contains ("FM")) << byFile.output;
}

TEST_F (RenderTests, SetValuesOverrideThePreset)
{
    const auto input = writeHitTrain ("in.wav");
    const auto run = runRenderer ({ input.getFullPathName(), path ("b.wav"), "--preset", "Punchy Drums" });
    EXPECT_TRUE (run.output.contains ("engines fired   Impulse")) << run.output;
    const auto overridden =
        runRenderer ({ input.getFullPathName(), path ("c.wav"), "--preset", "Punchy Drums", "--set", "syn_engine=Click" });
    EXPECT_TRUE (overridden.output.contains ("engines fired   Click")) << overridden.output;
}

// The renderer plays like a transport that starts with the file at --song-position: lanes set to
// Song take their places from it, Free lanes ignore it. (The layer is a click, whose bursts have no
// noise to take from the song position.)
TEST_F (RenderTests, SongPositionPlacesSongMotionOnly)
{
    const auto input = writeHitTrain ("in.wav");
    const auto render = [&] (const juce::String& sync, const juce::String& beats)
    {
        const auto name = sync + "-" + beats + ".wav";
        // Float output keeps differences that 16-bit rounding could hide, and only mot_sync and
        // the song position change between the renders.
        const auto run = runRenderer ({ input.getFullPathName(), path (name), "--float", "--preset", "Snap Gate", "--set",
                                        "syn_engine=Click", "--set", "mot_sync=" + sync, "--song-position", beats });
        EXPECT_EQ (run.exitStatus, 0) << run.output;
        return readBack (file (name)).audio;
    };

    // Song lanes moved by 0.3 beats must change the sound by more than 0.01, while Free lanes must
    // not change it at all.
    EXPECT_GT (largestDifference (render ("Song", "0"), render ("Song", "0.3")), 0.01f);
    EXPECT_EQ (largestDifference (render ("Free", "0"), render ("Free", "0.3")), 0.0f);
    // 64 beats on, Snap Gate's 1/32 lanes and the pushes of their values every 32 samples stand
    // where they stood at the song's start.
    EXPECT_EQ (largestDifference (render ("Song", "0"), render ("Song", "64")), 0.0f);
}

/** The same settings written as value texts and as numbers in the parameter's own units. */
struct SetCase
{
    const char* name;
    juce::StringArray asTexts;
    juce::StringArray asUnits;
};

class SetValueForms : public RenderFixture, public ::testing::WithParamInterface<SetCase>
{
};

// Turns each "ID=VALUE" into a pair of arguments: { "a=1", "b=2" } becomes --set a=1 --set b=2.
juce::StringArray withSetOptions (const juce::StringArray& assignments)
{
    juce::StringArray arguments;
    for (const auto& assignment : assignments)
        arguments.addArray ({ "--set", assignment });
    return arguments;
}

TEST_P (SetValueForms, TextAndOwnUnitsGiveTheSameChangedSound)
{
    const auto input = writeHitTrain ("in.wav");
    juce::StringArray textArguments { input.getFullPathName(), path ("texts.wav") };
    textArguments.addArray (withSetOptions (GetParam().asTexts));
    juce::StringArray unitArguments { input.getFullPathName(), path ("units.wav") };
    unitArguments.addArray (withSetOptions (GetParam().asUnits));

    const auto texts = runRenderer (textArguments);
    ASSERT_EQ (texts.exitStatus, 0) << texts.output;
    const auto units = runRenderer (unitArguments);
    ASSERT_EQ (units.exitStatus, 0) << units.output;
    // The render with default settings checks that the set values changed the sound, not only that
    // the two forms agree.
    ASSERT_EQ (runRenderer ({ input.getFullPathName(), path ("default.wav") }).exitStatus, 0);

    // A dB text converted to a factor may differ from the typed factor in its last float bit,
    // which can move a 16-bit sample by one step.
    const auto fromTexts = readBack (file ("texts.wav"));
    // A 16-bit step is 1 / 32768, about 3.05e-5, so 1e-4 allows a difference of a few steps.
    EXPECT_LT (largestDifference (fromTexts.audio, readBack (file ("units.wav")).audio), 1.0e-4f);
    EXPECT_GT (largestDifference (fromTexts.audio, readBack (file ("default.wav")).audio), 0.001f);
}

INSTANTIATE_TEST_SUITE_P (
    EachKind, SetValueForms,
    ::testing::Values (SetCase { "Decibels", { "attack=+6 dB", "sustain=-12dB" }, { "attack=6", "sustain=-12" } },
                       SetCase { "GainDecibels", { "output_gain=-6 dB" }, { "output_gain=0.501187" } },
                       SetCase { "Percent", { "dry_wet=70%", "body_damp=40 %" }, { "dry_wet=0.7", "body_damp=0.4" } },
                       SetCase { "HertzAndKilohertz",
                                 { "syn_level=-6 dB", "syn_engine=Impulse", "syn_imp_freq=2.5 kHz" },
                                 { "syn_level=0.501187", "syn_engine=1", "syn_imp_freq=2500" } },
                       SetCase {
                           "Milliseconds", { "syn_level=0 dB", "syn_noise_dur=0.2 s" }, { "syn_level=1", "syn_noise_dur=200" } },
                       SetCase { "ChoicesAndSwitch",
                                 { "mot_atk_en=on", "mot_atk_rate=1/16", "mot_atk_shape=s&h", "attack=10 dB" },
                                 { "mot_atk_en=1", "mot_atk_rate=6", "mot_atk_shape=4", "attack=10" } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (RenderTests, PlotIsAPngOfTheFixedSize)
{
    const auto input = writeHitTrain ("in.wav");
    const auto run = runRenderer ({ input.getFullPathName(), path ("out.wav"), "--plot", path ("plot.png") });
    ASSERT_EQ (run.exitStatus, 0) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (file ("plot.png"));
    ASSERT_TRUE (image.isValid());
    // plotWidth and plotHeight are the fixed size the renderer draws, as WaveformPlot.h gives it.
    EXPECT_EQ (image.getWidth(), plotWidth);
    EXPECT_EQ (image.getHeight(), plotHeight);
    // canUnderstand checks the stream's header for the PNG signature, so the file is PNG whatever
    // its extension.
    EXPECT_TRUE (juce::PNGImageFormat().canUnderstand (*file ("plot.png").createInputStream()));
}

TEST_F (RenderTests, FolderFormRendersEveryAudioFileAndItsPlot)
{
    const auto inputs = file ("in");
    ASSERT_TRUE (inputs.createDirectory());
    writeHitTrain ("in/a.wav");
    writeHitTrain ("in/b.flac");
    writeHitTrain ("in/c.aiff", 48000.0, false);
    ASSERT_TRUE (file ("in/notes.txt").replaceWithText ("not audio"));

    // Neither out nor plots exists before the run, so the folder form creates both output folders.
    const auto run = runRenderer ({ inputs.getFullPathName(), path ("out"), "--plot", path ("plots"), "--preset", "FM Knock" });
    ASSERT_EQ (run.exitStatus, 0) << run.output;

    for (const auto* name : { "a.wav", "b.flac", "c.aiff" })
    {
        EXPECT_EQ (readBack (file ("out").getChildFile (name)).audio.getNumSamples(),
                   readBack (file ("in").getChildFile (name)).audio.getNumSamples());
        // A plot file takes the input's name with its extension replaced by .png, for example
        // b.flac gives b.png.
        EXPECT_TRUE (file ("plots").getChildFile (juce::File (name).getFileNameWithoutExtension() + ".png").existsAsFile())
            << name;
    }
    // A file the reader does not take as audio is left out, and no copy of it appears in the
    // output folder.
    EXPECT_FALSE (file ("out/notes.txt").exists());
}

TEST_F (RenderTests, SixtyFourBitFloatWavIsReadLikeItsThirtyTwoBitTwin)
{
    const auto wide = writeHitTrain ("in64.wav", 48000.0, true, { 64, true });
    const auto narrow = writeHitTrain ("in32.wav", 48000.0, true, { 32, true });
    const auto run = runRenderer ({ wide.getFullPathName(), path ("out64.wav"), "--preset", "Snap Gate" });
    ASSERT_EQ (run.exitStatus, 0) << run.output;
    ASSERT_EQ (runRenderer ({ narrow.getFullPathName(), path ("out32.wav"), "--preset", "Snap Gate" }).exitStatus, 0);

    const auto rendered = readBack (file ("out64.wav"));
    EXPECT_EQ (rendered.encoding.bitsPerSample, 64);
    EXPECT_TRUE (rendered.encoding.floatingPoint);
    // The 64-bit input holds the same hit train as the 32-bit one, so the renders must match
    // exactly while the output keeps its 64-bit float encoding.
    EXPECT_EQ (largestDifference (rendered.audio, readBack (file ("out32.wav")).audio), 0.0f);
}

/** The format tag of a WAV file's "fmt " chunk, which our writer puts right after the reserved "JUNK" chunk. */
int wavFormatTag (const juce::File& wav)
{
    juce::FileInputStream in (wav);
    // Skips 12 bytes of RIFF header, then the 8-byte header and 28-byte body of the JUNK chunk,
    // then the 8-byte "fmt " chunk header, landing on the format tag.
    in.setPosition (12 + 8 + 28 + 8);
    // The cast to uint16 keeps a tag such as 0xfffe positive instead of the negative value a
    // 16-bit signed read gives.
    return static_cast<juce::uint16> (in.readShort());
}

TEST_F (RenderTests, WavHeadersFollowTheFormatForEveryDepthAndSoxReadsThemWithoutComplaint)
{
#ifdef _WIN32
    GTEST_SKIP() << "sox is a Linux program here; the Linux run of this test reads the same writer's files";
#endif
    const auto input = writeHitTrain ("in.wav", 44100.0, true, { 24, false });
    ASSERT_EQ (runRenderer ({ input.getFullPathName(), path ("float.wav"), "--float" }).exitStatus, 0);
    ASSERT_EQ (runRenderer ({ input.getFullPathName(), path ("deep.wav") }).exitStatus, 0);
    ASSERT_EQ (runRenderer ({ writeHitTrain ("in16.wav").getFullPathName(), path ("cd.wav") }).exitStatus, 0);

    // The WAV tags: 3 is IEEE float, 0xfffe is WAVE_FORMAT_EXTENSIBLE, used here for 24-bit
    // integers, and 1 is plain PCM for 16 bits.
    EXPECT_EQ (wavFormatTag (file ("float.wav")), 3);
    EXPECT_EQ (wavFormatTag (file ("deep.wav")), 0xfffe);
    EXPECT_EQ (wavFormatTag (file ("cd.wav")), 1);

    for (const auto* name : { "float.wav", "deep.wav", "cd.wav" })
    {
        juce::ChildProcess sox;
        // sox writes its statistics to standard error, so both streams are read to catch warnings
        // and the "Samples read" line.
        ASSERT_TRUE (sox.start (juce::StringArray { "sox", path (name), "-n", "stat" },
                                juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut));
        const auto said = sox.readAllProcessOutput();
        EXPECT_FALSE (said.containsIgnoreCase ("warn") || said.containsIgnoreCase ("fail")) << name << ": " << said;
        EXPECT_TRUE (said.contains ("Samples read")) << name << ": " << said;
    }
}

TEST_F (RenderTests, ReportCountsTheSamplesAnIntegerFileClips)
{
    const auto input = writeHitTrain ("in.wav");
    const auto clipped = runRenderer ({ input.getFullPathName(), path ("loud.wav"), "--set", "output_gain=+12 dB" });
    ASSERT_EQ (clipped.exitStatus, 0) << clipped.output;
    const auto peakLine =
        clipped.output.fromFirstOccurrenceOf ("peak in/out", false, false).upToFirstOccurrenceOf ("\n", false, false);
    // With +12 dB of output gain the 16-bit file clips, and the report says so on the line after
    // "peak in/out".
    EXPECT_TRUE (peakLine.contains ("samples over 0 dBFS clipped in the 16-bit file, peak 2.")) << clipped.output;

    // The count is the number of output samples beyond full scale, as the float render shows them.
    ASSERT_EQ (
        runRenderer ({ input.getFullPathName(), path ("loud-float.wav"), "--set", "output_gain=+12 dB", "--float" }).exitStatus,
        0);
    const auto full = readBack (file ("loud-float.wav")).audio;
    juce::int64 over = 0;
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < full.getNumSamples(); ++n)
            over += std::abs (full.getSample (channel, n)) > 1.0f ? 1 : 0;
    ASSERT_GT (over, 0);
    // The count in the report must equal the number of float samples over full scale.
    EXPECT_TRUE (peakLine.contains (" (" + juce::String (over) + " samples over")) << peakLine << " vs " << over;
}

TEST_F (RenderTests, ValueShownAtTheTopOfTheDisplayedRangeIsAccepted)
{
    const auto input = writeHitTrain ("in.wav");
    const auto shown = runRenderer ({ input.getFullPathName(), path ("shown.wav"), "--set", "syn_engine=Impulse", "--set",
                                      "syn_level=0 dB", "--set", "syn_imp_res=100%" });
    ASSERT_EQ (shown.exitStatus, 0) << shown.output;
    ASSERT_EQ (runRenderer ({ input.getFullPathName(), path ("top.wav"), "--set", "syn_engine=Impulse", "--set", "syn_level=0 dB",
                              "--set", "syn_imp_res=0.995" })
                   .exitStatus,
               0);
    EXPECT_EQ (largestDifference (readBack (file ("shown.wav")).audio, readBack (file ("top.wav")).audio), 0.0f);
}

TEST_F (RenderTests, ListsTheFactoryPresetsAndTheHelp)
{
    const auto presets = runRenderer ({ "--list-presets" });
    EXPECT_EQ (presets.exitStatus, 0);
    // trim() drops the surrounding line breaks, so the count is 9 factory presets, one per line.
    EXPECT_EQ (juce::StringArray::fromLines (presets.output.trim()).size(), 9) << presets.output;
    EXPECT_TRUE (presets.output.contains ("Evolving Texture"));

    const auto help = runRenderer ({ "--help" });
    EXPECT_EQ (help.exitStatus, 0);
    // The help text begins with the usage line, which names the two path arguments IN and OUT.
    EXPECT_TRUE (help.output.startsWith ("usage: orvenna-render IN OUT")) << help.output;
}
} // namespace
