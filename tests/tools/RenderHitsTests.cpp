// orvenna-render --hits: the triggers as a CSV table and as a Standard MIDI File.
#include "RenderFixture.h"
#include "tools/render/HitExport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace ostrevane::orvenna::render;

namespace
{
// An empty subclass that only gives these tests their suite name.
class RenderHits : public RenderFixture
{
};

/** The number in the report's "transients" line before "triggers)". */
int reportedTriggers (const juce::String& report)
{
    // Takes the text after the first "transients" up to the end of that line, then the integer
    // after its first "(". For "(12 triggers)" this gives 12. With no "transients" or no "(", the
    // text is empty and the count reads as 0.
    const auto line = report.fromFirstOccurrenceOf ("transients", false, false).upToFirstOccurrenceOf ("\n", false, false);
    return line.fromFirstOccurrenceOf ("(", false, false).getIntValue();
}

juce::StringArray csvRows (const juce::File& csv)
{
    // trimEnd drops the final newline, so no empty row follows the last trigger.
    auto lines = juce::StringArray::fromLines (csv.loadFileAsString().trimEnd());
    // EXPECT, so a wrong header is reported but the rows are still checked.
    EXPECT_EQ (lines[0], "sample,seconds,engine,peak_dbfs");
    lines.remove (0);
    return lines;
}

const juce::String oncePerHit = "trig_mode=Once Per Hit";
} // namespace

// One row per trigger, as many as the report counts, in both modes; "Once Per Hit" gives one per hit
// of the hit train (kicks and snares 250 ms apart at full level), at its start.
TEST_F (RenderHits, CsvHasOneRowPerTriggerThatTheReportCounts)
{
    const auto input = writeHitTrain ("in.wav", 48000.0);
    // Both modes write to the same hits.csv, and each run replaces the previous file.
    for (const auto& mode : { juce::String ("trig_mode=Every Sample"), oncePerHit })
    {
        const auto csv = file ("hits.csv");
        const auto run = runRenderer ({ input.getFullPathName(), path ("out.wav"), "--set", mode, "--set", "syn_engine=FM",
                                        "--hits", csv.getFullPathName() });
        ASSERT_EQ (run.exitStatus, 0) << run.output;
        const auto rows = csvRows (csv);
        EXPECT_EQ (rows.size(), reportedTriggers (run.output)) << mode << "\n" << run.output;
        for (const auto& row : rows)
        {
            const auto fields = juce::StringArray::fromTokens (row, ",", "");
            ASSERT_EQ (fields.size(), 4) << row;
            // The seconds column must equal sample / 48000, so sample 12000 must read 0.25.
            EXPECT_NEAR (fields[1].getDoubleValue(), fields[0].getLargeIntValue() / 48000.0, 1.0e-6) << row;
            EXPECT_EQ (fields[2], "FM") << row;
            // Every hit is at full level, so peaks must lie between -6 dBFS and a hair above 0.
            EXPECT_GT (fields[3].getDoubleValue(), -6.0) << row; // full-level hits
            EXPECT_LE (fields[3].getDoubleValue(), 0.1) << row;
        }
        if (mode == oncePerHit)
        {
            // Once Per Hit must give exactly one row per hit. Row i lies within 2 ms (96 samples
            // at 48 kHz) of 0.25 * i s, the start of hit i.
            ASSERT_EQ (rows.size(), hitTrainHits);
            for (int hit = 0; hit < hitTrainHits; ++hit)
                EXPECT_NEAR (juce::StringArray::fromTokens (rows[hit], ",", "")[1].getDoubleValue(), 0.25 * hit, 0.002)
                    << rows[hit];
        }
        else
            EXPECT_GT (rows.size(), hitTrainHits);
    }
}

// A note 36 per trigger at its time in the tempo, velocity from the hit's peak.
TEST_F (RenderHits, MidiFileHasANoteAtEveryHitAtTheTempo)
{
    const auto input = writeHitTrain ("in.wav", 44100.0);
    const auto mid = file ("hits.mid");
    const auto run = runRenderer (
        { input.getFullPathName(), path ("out.wav"), "--set", oncePerHit, "--bpm", "90", "--hits", mid.getFullPathName() });
    ASSERT_EQ (run.exitStatus, 0) << run.output;

    juce::FileInputStream stream (mid);
    juce::MidiFile midiFile;
    ASSERT_TRUE (midiFile.readFrom (stream));
    ASSERT_EQ (midiFile.getNumTracks(), 1);
    const short ticksPerQuarter = midiFile.getTimeFormat();
    // A positive time format is ticks per quarter note, which the beat arithmetic below needs.
    ASSERT_GT (ticksPerQuarter, 0);

    const auto& track = *midiFile.getTrack (0);
    std::vector<double> noteBeats;
    double tempo = 0.0;
    for (const auto* event : track)
    {
        const auto& message = event->message;
        if (message.isTempoMetaEvent())
            tempo = 60.0 / message.getTempoSecondsPerQuarterNote();
        if (message.isNoteOn())
        {
            EXPECT_EQ (message.getNoteNumber(), 36);
            // JUCE numbers channels from 1, so this is channel 10, the General MIDI percussion
            // channel.
            EXPECT_EQ (message.getChannel(), 10);
            EXPECT_GT (message.getVelocity(), 100); // full-level hits
            // Time stamps are in ticks, so dividing by ticks per quarter gives beats.
            noteBeats.push_back (message.getTimeStamp() / ticksPerQuarter);
        }
    }
    EXPECT_NEAR (tempo, 90.0, 0.01);
    ASSERT_EQ (static_cast<int> (noteBeats.size()), hitTrainHits);
    for (int hit = 0; hit < hitTrainHits; ++hit)
        EXPECT_NEAR (noteBeats[static_cast<size_t> (hit)], 0.25 * hit * 90.0 / 60.0, 0.01) << hit;
}

TEST (HitVelocity, FollowsThePeakFromMinus60To0dBFS)
{
    // Peaks map from -60 dBFS to 0 dBFS onto velocities 1 to 127. A gain of 0.001 is -60 dB and
    // gives 1, -30 dB lands mid-range at 64, and a gain above full level stays at 127.
    EXPECT_EQ (velocityForPeak (0.0f), 1);
    EXPECT_EQ (velocityForPeak (0.001f), 1);
    EXPECT_EQ (velocityForPeak (1.0f), 127);
    EXPECT_EQ (velocityForPeak (2.0f), 127);
    EXPECT_EQ (velocityForPeak (std::pow (10.0f, -30.0f / 20.0f)), 64);
}

TEST_F (RenderHits, RefusesOtherExtensionsAndTheFolderForm)
{
    const auto input = writeHitTrain ("in.wav");
    const auto wrongName = runRenderer ({ input.getFullPathName(), path ("out.wav"), "--hits", path ("hits.txt") });
    // Exit status 2 is what the renderer returns for a rejected command line.
    EXPECT_EQ (wrongName.exitStatus, 2);
    EXPECT_TRUE (wrongName.output.contains ("--hits needs a file name ending in .csv or .mid")) << wrongName.output;

    // A --hits path that names the input file is refused as well.
    const auto sameAsOutput = runRenderer ({ input.getFullPathName(), path ("out.wav"), "--hits", input.getFullPathName() });
    EXPECT_EQ (sameAsOutput.exitStatus, 2);

    const auto inputs = file ("inputs");
    ASSERT_TRUE (inputs.createDirectory());
    ASSERT_TRUE (input.copyFileTo (inputs.getChildFile ("in.wav")));
    // A folder as input and output is refused with --hits, and no CSV may be left behind.
    const auto folderForm = runRenderer ({ inputs.getFullPathName(), path ("outputs"), "--hits", path ("hits.csv") });
    EXPECT_EQ (folderForm.exitStatus, 2);
    EXPECT_FALSE (file ("hits.csv").exists());
}
