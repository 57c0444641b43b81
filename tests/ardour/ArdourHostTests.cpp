// Orvenna in Ardour 7 (Debian's ardour package), driven headless by ardour7-lua: Ardour's scanner,
// its parameter cache, its program and preset handling, session save and reopen (the A/B slots
// included), bypass and its export, against orvenna-render on the same recorded drum loop.

#include "ArdourSession.h"
#include "FloatWav.h"
#include "SavedPluginState.h"
#include "lv2/FactoryProgramExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include <unistd.h>

namespace orvenna::ardourtest
{
namespace
{
namespace fs = std::filesystem;

constexpr long loopFrames = 176400;

/** Where the loop's hits start: every eighth note at 120 BPM (see make-drum-loop.sh). */
std::vector<long> loopOnsets()
{
    std::vector<long> onsets;
    for (long step = 0; step < 16; ++step)
        onsets.push_back (step * 11025);
    return onsets;
}
constexpr auto numParameters = 68; // the table's rows (this program does not link the table)
constexpr auto numChoicesOfEngine = 7;

/** The scratch home, the drum loop and the renderer's output, shared by the tests of a process. */
class ArdourEnvironment
{
public:
    static ArdourEnvironment& get()
    {
        static ArdourEnvironment environment;
        return environment;
    }

    bool ready() const { return problem.empty(); }
    const std::string& whyNotReady() const { return problem; }
    const ArdourHome& home() const { return *ardourHome; }
    const fs::path& loopWav() const { return loop; }
    const fs::path& loopRaw() const { return loopFloats; }
    fs::path file (const std::string& name) const { return scratch / name; }

    /** orvenna-render's 32-bit float output for the loop through a factory preset. */
    FloatWav render (const std::string& preset) const
    {
        const auto out = file ("render-" + std::to_string (std::hash<std::string>() (preset)) + ".wav");
        const auto command = std::string ("'") + ORVENNA_RENDER_EXECUTABLE + "' '" + loop.string() + "' '" + out.string()
                             + "' --float --block 512 --preset '" + preset + "' > /dev/null";
        EXPECT_EQ (std::system (command.c_str()), 0) << command;
        return readFloatWav (out);
    }

    ~ArdourEnvironment() { fs::remove_all (scratch); }

private:
    ArdourEnvironment() : scratch (fs::path (ORVENNA_ARDOUR_SCRATCH_DIR) / std::to_string (getpid()))
    {
        if (! ArdourHome::findArdourLua())
        {
            problem = "Ardour is not installed (Debian package: ardour)";
            return;
        }

        fs::remove_all (scratch);
        fs::create_directories (scratch);
        ardourHome = std::make_unique<ArdourHome> (scratch / "home");

        std::string scanLog;
        if (! ardourHome->scanVst3 (scanLog))
            scanFailure = "Ardour's VST3 scanner failed:\n" + scanLog;

        loop = scratch / "drum-loop.wav";
        loopFloats = scratch / "drum-loop.f32";
        const auto command = std::string ("'") + ORVENNA_ARDOUR_TEST_SOURCE_DIR + "/make-drum-loop.sh' '"
                             + ORVENNA_ARDOUR_DRUM_KIT + "' '" + loop.string() + "' '" + loopFloats.string() + "' 2>&1";
        if (std::system (command.c_str()) != 0)
            loopFailure = "cannot build the drum loop (needs sox and hydrogen-drumkits): " + command;
    }

public:
    std::string scanFailure;
    std::string loopFailure;

private:
    fs::path scratch;
    std::string problem;
    std::unique_ptr<ArdourHome> ardourHome;
    fs::path loop;
    fs::path loopFloats;
};

class ArdourHost : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        auto& environment = ArdourEnvironment::get();

        if (! environment.ready())
            GTEST_SKIP() << environment.whyNotReady();

        ASSERT_TRUE (environment.scanFailure.empty()) << environment.scanFailure;
        ASSERT_TRUE (environment.loopFailure.empty()) << environment.loopFailure;
    }

    const std::string& format() const { return GetParam(); }
    bool isVst3() const { return format() == "VST3"; }

    fs::path file (const std::string& name) const { return ArdourEnvironment::get().file (format() + "-" + name); }

    SessionRun run (const std::string& session, const std::vector<std::string>& steps) const
    {
        return run (session, ArdourEnvironment::get().loopRaw(), loopFrames, steps);
    }

    SessionRun run (const std::string& session, const fs::path& input, long numFrames,
                    const std::vector<std::string>& steps) const
    {
        auto& environment = ArdourEnvironment::get();
        auto result = environment.home().run (file (session), format(), input, numFrames, steps);
        EXPECT_TRUE (result.completed (steps.size())) << "exit status " << result.exitStatus << '\n' << result.output;
        EXPECT_EQ (result.exitStatus, 0) << result.output;
        return result;
    }

    /** A value as the session script sets it: normalised for VST3, in the parameter's units for LV2. */
    std::string attackValue (double decibels) const { return std::to_string (isVst3() ? (decibels + 15.0) / 30.0 : decibels); }

    std::string engineValue (int index) const
    {
        return std::to_string (isVst3() ? index / double (numChoicesOfEngine - 1) : index);
    }

    static FloatWav readExport (const fs::path& path)
    {
        auto wav = readFloatWav (path);
        EXPECT_EQ (wav.numChannels, 2) << path;
        EXPECT_EQ (wav.numFrames(), loopFrames) << path;
        return wav;
    }
};

TEST_P (ArdourHost, ScannerFindsOrvennaWithItsIdentityBusesControlsAndPrograms)
{
    const auto result = run ("describe", { "describe" });

    const auto scanned = result.linesOf ("scanned");
    ASSERT_EQ (scanned.size(), 1u) << result.output;
    const std::vector<std::string> expected { format(), "Orvenna", "Ostrevane", isVst3() ? "Fx|Dynamics" : "Dynamics Plugin",
                                              "2",      "2" };
    EXPECT_EQ (scanned.front(), expected);

    const auto insert = result.linesOf ("insert");
    ASSERT_EQ (insert.size(), 1u);
    EXPECT_EQ (insert.front(), (std::vector<std::string> { "Orvenna", "Ostrevane", "2", "2", "0" }))
        << "name, maker, inputs, outputs, latency";

    // VST3 adds the host's bypass switch after our parameters.
    const auto controls = result.linesOf ("control");
    ASSERT_EQ (controls.size(), static_cast<std::size_t> (numParameters + (isVst3() ? 1 : 0)));
    EXPECT_EQ (controls.front(), (std::vector<std::string> { "Attack", "value" }));
    // Ardour takes an LV2 parameter's kind from its value type, which JUCE writes as a float for
    // every parameter: only the VST3's switches show as switches.
    if (isVst3())
    {
        EXPECT_EQ (controls[6], (std::vector<std::string> { "Engine Cycle", "switch" }));
        EXPECT_EQ (controls.back(), (std::vector<std::string> { "Bypass", "switch" }));
    }
    else
    {
        EXPECT_EQ (controls.back(), (std::vector<std::string> { "Motion Sync", "value" }));
    }

    std::multiset<std::string> programs, expectedPrograms;
    for (const auto& line : result.linesOf ("program"))
        programs.insert (line.at (0));
    for (const auto& program : lv2test::factoryPrograms)
        expectedPrograms.insert (program.name);
    EXPECT_EQ (programs, expectedPrograms);
}

// Init leaves the audio as it is: Ardour's export and the renderer agree to the bit. Through a
// preset the engine's followers carry the silence Ardour runs before its export as values near
// 1e-22 where a fresh render has 0, which moves the first hit's gain in the seventh decimal: the
// two agree to far below anything audible, and a lost or different setting would differ by far more.
TEST_P (ArdourHost, ExportThroughInitAndPunchyDrumsMatchesTheRenderer)
{
    const std::pair<std::string, double> programs[] { { "Init", 0.0 }, { "Punchy Drums", 1.0e-5 } };
    for (const auto& [program, tolerance] : programs)
    {
        SCOPED_TRACE (program);
        const auto exported = file ("export.wav");
        run ("export-" + std::to_string (program.size()), { "program=" + program, "export=" + exported.string() });

        const auto fromArdour = readExport (exported);
        const auto fromRenderer = ArdourEnvironment::get().render (program);
        ASSERT_EQ (fromArdour.samples.size(), fromRenderer.samples.size());
        std::vector<float> difference (fromArdour.samples.size());
        for (std::size_t i = 0; i < difference.size(); ++i)
            difference[i] = fromArdour.samples[i] - fromRenderer.samples[i];

        if (tolerance == 0.0)
            EXPECT_EQ (countDifferentSamples (fromArdour.samples, fromRenderer.samples), 0)
                << "peak difference " << peakOf (difference);
        else
            EXPECT_LE (peakOf (difference), tolerance);
    }
}

TEST_P (ArdourHost, EveryProgramShowsItsValuesAndItsSound)
{
    const auto init = ArdourEnvironment::get().render ("Init");

    for (std::size_t i = 0; i < lv2test::factoryPrograms.size(); ++i)
    {
        const auto& program = lv2test::factoryPrograms[i];
        SCOPED_TRACE (program.name);
        const auto exported = file ("program.wav");
        const auto result = run ("program-" + std::to_string (i),
                                 { std::string ("program=") + program.name, "values", "export=" + exported.string() });

        // Ardour's headless session never hands an LV2 plug-in's own property changes (patch:Set)
        // to its controls: it reads them in its GUI's update timer. So only the VST3 cache can be
        // compared here; the LV2 plug-in's values are checked through its sound.
        if (isVst3())
        {
            const auto cache = result.values();
            ASSERT_EQ (cache.size(), static_cast<std::size_t> (numParameters + 1));
            EXPECT_NEAR (cache.at ("Attack"), (program.attack + 15.0) / 30.0, 1.0e-6);
            EXPECT_NEAR (cache.at ("Engine"), program.engineIndex / double (numChoicesOfEngine - 1), 1.0e-6);
        }

        const auto fromArdour = readExport (exported);
        const auto fromRenderer = ArdourEnvironment::get().render (program.name);

        // The motion lanes run free, and Ardour runs the plug-in before it exports, so their
        // phases differ from a fresh render: levels and hits are compared rather than samples.
        // The program must also have taken effect: every factory program but Init changes the sound.
        EXPECT_NEAR (rmsDecibelsOf (fromArdour.samples), rmsDecibelsOf (fromRenderer.samples), 6.0);
        EXPECT_NEAR (20.0 * std::log10 (peakOf (fromArdour.samples)), 20.0 * std::log10 (peakOf (fromRenderer.samples)), 6.0);
        EXPECT_NEAR (countHits (fromArdour, loopOnsets()), countHits (fromRenderer, loopOnsets()), 2);
        if (i > 0)
        {
            EXPECT_GT (countDifferentSamples (fromArdour.samples, init.samples), loopFrames);
        }
    }
}

TEST_P (ArdourHost, BypassPassesTheInputThroughExactly)
{
    const auto exported = file ("bypassed.wav");
    run ("bypass", { "program=Punchy Drums", "bypass=on", "export=" + exported.string() });

    const auto input = readFloatWav (ArdourEnvironment::get().loopWav());
    EXPECT_EQ (countDifferentSamples (readExport (exported).samples, input.samples), 0);
}

TEST_P (ArdourHost, ReopenedSessionRestoresEveryKindOfValueAndTheSound)
{
    const auto before = file ("restore-before.wav");
    const auto after = file ("restore-after.wav");

    // Reopening a VST3 session, Ardour picks the program it saved as the last preset just before it
    // restores the plug-in's state; the edits made after picking it must survive that.

    // A program, then a float, a choice and a switch changed after it.
    const auto saved =
        run ("restore", { "program=Punchy Drums", "set=Attack=" + attackValue (3.0), "set=Engine=" + engineValue (2),
                          "set=Engine Cycle=1", "values", "save", "export=" + before.string() });
    const auto reopened = run ("restore", { "values", "export=" + after.string() });

    // Ardour's headless session only knows an LV2 plug-in's values from what it set itself (see
    // above), so the reopened LV2 plug-in is checked through its sound alone.
    if (isVst3())
    {
        const auto savedValues = saved.values();
        const auto reopenedValues = reopened.values();
        ASSERT_EQ (savedValues.size(), static_cast<std::size_t> (numParameters + 1));
        EXPECT_NEAR (savedValues.at ("Attack"), std::stod (attackValue (3.0)), 1.0e-6);

        for (const auto& [label, value] : savedValues)
            EXPECT_NEAR (reopenedValues.count (label) ? reopenedValues.at (label) : -1.0, value, 1.0e-6) << label;
    }

    // Our engine carries a trace of what it played before into the first samples after a
    // silence, so two exports are compared to a small tolerance; a value the reopened session
    // lost would change the sound far more.
    const auto first = readExport (before);
    const auto second = readExport (after);
    ASSERT_EQ (first.samples.size(), second.samples.size());
    for (std::size_t i = 0; i < first.samples.size(); ++i)
        ASSERT_NEAR (first.samples[i], second.samples[i], 1.0e-5) << "sample " << i;
}

/** The A/B element of Orvenna's state: the active slot's letter and what the other slot holds, its
    preset name and its values (host-visible, 0 to 1) by parameter ID. */
struct ComparisonInState
{
    std::string active;
    std::string otherPresetName;
    std::map<std::string, double> otherValues;
};

std::string comparisonXml (const ComparisonInState& comparison)
{
    std::string xml = "<COMPARE active=\"" + comparison.active + "\">";
    if (! comparison.otherValues.empty())
    {
        xml += "<SLOT presetName=\"" + comparison.otherPresetName + "\">";
        for (const auto& [id, value] : comparison.otherValues)
            xml += "<PARAM id=\"" + id + "\" value=\"" + std::to_string (value) + "\"/>";
        xml += "</SLOT>";
    }
    return xml + "</COMPARE>";
}

const std::regex comparisonElement { "<COMPARE[^>]*/>|<COMPARE[^>]*>.*?</COMPARE>" };

std::string withComparison (const std::string& stateXml, const ComparisonInState& comparison)
{
    return std::regex_replace (stateXml, comparisonElement, comparisonXml (comparison), std::regex_constants::format_first_only);
}

std::map<std::string, double> parameterValues (const std::string& xml)
{
    static const std::regex parameter { "<PARAM id=\"([^\"]+)\" value=\"([^\"]+)\"/>" };
    std::map<std::string, double> values;
    for (auto match = std::sregex_iterator (xml.begin(), xml.end(), parameter); match != std::sregex_iterator(); ++match)
        values[(*match)[1]] = std::stod ((*match)[2]);
    return values;
}

std::optional<ComparisonInState> comparisonIn (const std::string& stateXml)
{
    std::smatch element, active, slot;
    if (! std::regex_search (stateXml, element, comparisonElement))
        return std::nullopt;
    const auto text = element.str();
    if (! std::regex_search (text, active, std::regex ("^<COMPARE active=\"([^\"]*)\"")))
        return std::nullopt;
    if (! std::regex_search (text, slot, std::regex ("<SLOT presetName=\"([^\"]*)\">(.*)</SLOT>")))
        return ComparisonInState { active[1], {}, {} };
    return ComparisonInState { active[1], slot[1], parameterValues (slot[2]) };
}

/** The live parameters' values (in their own units) of a state, leaving out the A/B element's. */
std::map<std::string, double> liveValues (const std::string& stateXml)
{
    return parameterValues (std::regex_replace (stateXml, comparisonElement, ""));
}

// The A/B slots travel in the instance's state. A session's Orvenna is given a filled other slot
// (its saved state edited as a user's comparing would leave it, with either slot active), reopened,
// changed and saved again: the state Ardour saves then still holds both slots, the live settings
// with the change and the other slot as it was. Ardour opens no window headless, so no switch
// between the slots can be made here; the state's slot contents are checked instead.
TEST_P (ArdourHost, ReopenedSessionKeepsBothComparisonSlots)
{
    for (const auto* activeSlot : { "A", "B" })
    {
        SCOPED_TRACE (std::string ("active slot ") + activeSlot);
        const auto session = std::string ("compare-") + activeSlot;
        const auto folder = file (session);
        run (session, { "set=Attack=" + attackValue (3.0), "save" });

        const auto saved = readSavedState (folder, format());
        ASSERT_TRUE (saved.has_value()) << "no Orvenna state in the saved session";
        const auto fresh = comparisonIn (*saved);
        ASSERT_TRUE (fresh.has_value()) << *saved;
        EXPECT_EQ (fresh->active, "A");
        EXPECT_TRUE (fresh->otherValues.empty()) << "a new instance's B slot is empty";
        EXPECT_NEAR (liveValues (*saved).at ("attack"), 3.0, 1.0e-4);

        const ComparisonInState slots { activeSlot,
                                        "Other Slot",
                                        { { "attack", 0.25 }, { "sustain", 0.75 }, { "syn_engine", 0.5 } } };
        const auto edited = withComparison (*saved, slots);
        ASSERT_NE (edited, *saved);
        ASSERT_TRUE (writeSavedState (folder, format(), edited));
        ASSERT_EQ (readSavedState (folder, format()).value_or (""), edited) << "the edit is in place";
        const auto editedLv2State = lv2StateFolder (folder);

        run (session, { "set=Attack=" + attackValue (-6.0), "save" });

        const auto resaved = readSavedState (folder, format());
        ASSERT_TRUE (resaved.has_value());
        if (! isVst3())
        {
            EXPECT_NE (lv2StateFolder (folder), editedLv2State) << "the state is the plug-in's new one, not the edited file";
        }
        EXPECT_NEAR (liveValues (*resaved).at ("attack"), -6.0, 1.0e-4) << "the live settings took the change";
        const auto kept = comparisonIn (*resaved);
        ASSERT_TRUE (kept.has_value()) << *resaved;
        EXPECT_EQ (kept->active, slots.active);
        EXPECT_EQ (kept->otherPresetName, slots.otherPresetName);
        EXPECT_EQ (kept->otherValues, slots.otherValues);
    }
}

// Only for LV2: Ardour 7.3 hangs loading a VST3 user preset (.vstpreset) of Orvenna. Its
// VST3PI::load_state hands the state to the controller, JUCE's setComponentState calls the host's
// restartComponent (kParamValuesChanged) from within, and Ardour's restartComponent then waits
// for ever.
using ArdourLv2Host = ArdourHost;

TEST_P (ArdourLv2Host, ReopenedSessionKeepsTheUserPresetAndItsSound)
{
    const std::string name = "Kit Under Test";
    const auto before = file ("user-preset-before.wav");
    const auto after = file ("user-preset-after.wav");
    run ("user-preset", { "set=Attack=" + attackValue (-4.5), "set=Sustain=9", "savepreset=" + name, "program=Init",
                          "program=" + name, "save", "export=" + before.string() });
    const auto reopened = run ("user-preset", { "lastpreset", "export=" + after.string() });

    const auto last = reopened.linesOf ("lastpreset");
    ASSERT_EQ (last.size(), 1u);
    ASSERT_EQ (last.front().size(), 1u) << reopened.output;
    EXPECT_EQ (last.front().front(), name);

    const auto first = readExport (before);
    const auto second = readExport (after);
    const auto init = ArdourEnvironment::get().render ("Init");
    EXPECT_GT (countDifferentSamples (first.samples, init.samples), loopFrames) << "the user preset sounds like Init";
    ASSERT_EQ (first.samples.size(), second.samples.size());
    for (std::size_t i = 0; i < first.samples.size(); ++i)
        ASSERT_NEAR (first.samples[i], second.samples[i], 1.0e-5) << "sample " << i;
}

// Motion Sync "Song": the bounces of a session are the same whenever and from wherever they start.
// Only the VST3 hears Ardour's song position: Ardour tells an LV2 plug-in its place as a bar and a
// beat within it, which JUCE's LV2 wrapper does not read, so an LV2 Orvenna runs its motion free.
using ArdourVst3Host = ArdourHost;

constexpr long barFrames = 88200; // four beats at 120 BPM and 44.1 kHz
constexpr long songFrames = 7 * barFrames;
constexpr long bar3 = 2 * barFrames;

/** Seven bars: the loop's first half bar, silence up to bar 3, the whole loop (bars 3 and 4), three
    bars of silence. In the three seconds before bar 3 the engine forgets nearly all it played (its
    slowest follower falls by e^-10), so bar 3 starts alike whether an export started at bar 1 or
    at bar 3; the three bars at the end let an export that follows another one start from rest, as
    the renderer does. */
fs::path songInput()
{
    const auto& environment = ArdourEnvironment::get();
    const auto loop = readFloatWav (environment.loopWav());
    std::vector<float> song (static_cast<std::size_t> (2 * songFrames), 0.0f);
    std::copy (loop.samples.begin(), loop.samples.begin() + barFrames, song.begin());
    std::copy (loop.samples.begin(), loop.samples.end(), song.begin() + 2 * bar3);

    const auto path = environment.file ("song.f32");
    std::ofstream out (path, std::ios::binary);
    out.write (reinterpret_cast<const char*> (song.data()), static_cast<std::streamsize> (song.size() * sizeof (float)));
    return path;
}

/** The RMS of the frames' difference against the second's RMS, in dB. */
double differenceDb (const FloatWav& a, long aStart, const FloatWav& b, long bStart, long numFrames)
{
    EXPECT_GE (a.numFrames(), aStart + numFrames);
    EXPECT_GE (b.numFrames(), bStart + numFrames);
    double difference = 0.0, signal = 0.0;
    for (long i = 0; i < 2 * numFrames && a.numFrames() >= aStart + numFrames && b.numFrames() >= bStart + numFrames; ++i)
    {
        const double x = a.samples[static_cast<std::size_t> (2 * aStart + i)];
        const double y = b.samples[static_cast<std::size_t> (2 * bStart + i)];
        difference += (x - y) * (x - y);
        signal += y * y;
    }
    return difference == 0.0 ? -400.0 : 10.0 * std::log10 (difference / signal);
}

constexpr long firstHit = loopFrames / 16;

/** Snap Gate's synthesized layer as it is (Noise) and with the Click engine. With the motion on the
    song, a noise burst draws its noise from the song position of its hit, so hits that came before
    change nothing after a hit; a click starts every burst alike anyway. */
struct LayerCase
{
    const char* engine; // as orvenna-render's --set takes it
    int engineIndex;
};

const LayerCase layerCases[] { { "Noise", 0 }, { "Click", 6 } };

TEST_P (ArdourVst3Host, SongMotionBouncesTheSameFromAnyStartAndLikeTheRenderer)
{
    const auto input = songInput();
    for (const auto& layer : layerCases)
    {
        SCOPED_TRACE (layer.engine);
        const auto first = file ("song-first.wav"), second = file ("song-second.wav"), fromBar3 = file ("song-bar3.wav");
        run (std::string ("song-") + layer.engine, input, songFrames,
             { "program=Snap Gate", "set=Motion Sync=1", "set=Engine=" + engineValue (layer.engineIndex),
               "export=" + first.string(), "export=" + second.string(), "from=" + std::to_string (bar3),
               "export=" + fromBar3.string() });

        const auto a = readFloatWav (first), b = readFloatWav (second), c = readFloatWav (fromBar3);
        ASSERT_EQ (a.numFrames(), songFrames);
        ASSERT_EQ (b.numFrames(), songFrames);
        ASSERT_EQ (c.numFrames(), songFrames - bar3);

        const auto twice = differenceDb (b, 0, a, 0, songFrames);
        const auto bar3Alike = differenceDb (c, 0, a, bar3, songFrames - bar3);
        const auto bar3AfterFirstHit = differenceDb (c, firstHit, a, bar3 + firstHit, songFrames - bar3 - firstHit);
        std::cout << "[ figures ] " << layer.engine << ": two exports differ by " << twice
                  << " dB; the export from bar 3 differs from bar 3 on by " << bar3Alike << " dB, after the first hit by "
                  << bar3AfterFirstHit << " dB\n";
        EXPECT_LT (twice, -120.0);
        // The motion stands alike at bar 3, the values it holds until its first push there included;
        // all that remains before the first hit is the trace of the first half bar in the slowest
        // follower, and after it nothing.
        EXPECT_LT (bar3Alike, -120.0);
        EXPECT_LT (bar3AfterFirstHit, -120.0);

        // The renderer playing the loop from bar 3 (beat 8) as the export did, from rest as the
        // export's engine was after the silence of the export before it.
        const auto rendered = file ("song-render.wav");
        const auto command = std::string ("'") + ORVENNA_RENDER_EXECUTABLE + "' '" + ArdourEnvironment::get().loopWav().string()
                             + "' '" + rendered.string()
                             + "' --float --block 512 --preset 'Snap Gate' --set mot_sync=Song --set syn_engine=" + layer.engine
                             + " --song-position 8 > /dev/null";
        ASSERT_EQ (std::system (command.c_str()), 0) << command;
        const auto fromRenderer = readFloatWav (rendered);
        const auto renderer = differenceDb (fromRenderer, 0, c, 0, loopFrames);
        const auto afterFirstHit = differenceDb (fromRenderer, firstHit, c, firstHit, loopFrames - firstHit);
        std::cout << "[ figures ] " << layer.engine << ": the renderer from beat 8 differs from the export by " << renderer
                  << " dB, after the first hit by " << afterFirstHit << " dB\n";
        EXPECT_LT (renderer, -100.0);
        EXPECT_LT (afterFirstHit, -120.0);
    }
}

TEST_P (ArdourVst3Host, FreeMotionBouncesDifferently)
{
    const auto input = songInput();
    const auto first = file ("free-first.wav"), second = file ("free-second.wav");
    run ("free", input, songFrames, { "program=Snap Gate", "export=" + first.string(), "export=" + second.string() });

    const auto twice = differenceDb (readFloatWav (second), 0, readFloatWav (first), 0, songFrames);
    std::cout << "[ figures ] with Free motion two exports differ by " << twice << " dB\n";
    EXPECT_GT (twice, -60.0);
}

constexpr long loopStart = bar3, loopEnd = bar3 + loopFrames; // the whole drum loop, bars 3 and 4

std::string loopRangeStep()
{
    return "looprange=" + std::to_string (loopStart) + "," + std::to_string (loopEnd);
}

std::string loopStep (int passes, const fs::path& recording)
{
    return "loop=" + std::to_string (passes) + "," + recording.string();
}

/** What the recorder after Orvenna took while Ardour's transport looped: the audio, and the
    transport sample and length of every block. */
struct LoopRecording
{
    FloatWav audio;
    std::vector<std::pair<long, long>> blocks;
};

/** The transport samples at which the recording's blocks go back to the loop's start. Every other
    block must continue the one before it, and each jump must come exactly at the loop's end. */
std::vector<long> loopBacks (const LoopRecording& recording)
{
    std::vector<long> backs;
    long expected = loopStart;
    for (const auto& [start, length] : recording.blocks)
    {
        if (start != expected)
        {
            EXPECT_EQ (expected, loopEnd) << "a jump away from the loop's end";
            EXPECT_EQ (start, loopStart) << "a jump to elsewhere than the loop's start";
            backs.push_back (expected);
        }
        expected = start + length;
    }
    return backs;
}

/** The recording of a run's loop step, checked to be the passes of the loop, played in order. */
LoopRecording recordedLoop (const SessionRun& run, const fs::path& audio, int passes)
{
    LoopRecording recording { readRawStereo (audio, 44100), {} };
    for (const auto& block : run.linesOf ("block"))
        if (block.size() == 2)
            recording.blocks.emplace_back (std::stol (block[0]), std::stol (block[1]));

    EXPECT_EQ (run.linesOf ("looped"),
               (std::vector<std::vector<std::string>> { { std::to_string (loopStart), std::to_string (loopEnd) } }));
    EXPECT_EQ (recording.audio.numFrames(), passes * loopFrames);
    EXPECT_EQ (loopBacks (recording), std::vector<long> (static_cast<std::size_t> (passes - 1), loopEnd));
    return recording;
}

/** Snap Gate in a loop of bars 3 and 4, the whole drum loop: Song motion with either layer, and Free
    motion as the control. */
struct LoopCase
{
    const char* name;
    const char* motionSync;
    LayerCase layer;
    bool passesAlike; // after the first hit, to -120 dB; otherwise far apart
};

const LoopCase loopCases[] {
    { "Song-Noise", "1", layerCases[0], true },
    { "Song-Click", "1", layerCases[1], true },
    { "Free-Click", "0", layerCases[1], false },
};

// Ardour's transport plays bars 3 and 4 three times round while a recorder after Orvenna takes what
// it puts out. Ardour ends a block at the loop's end and starts the next one at its start, telling
// that block's song position. With Song motion every pass moves as the first one did: the second
// pass sounds like the first from the end of the first hit on (before it, the detector remembers the
// loop's tail where the first pass had silence), and the third one, which had the same tail before
// it, like the second throughout, although Ardour cut the passes into other blocks. Free motion runs
// on and sounds different each time round.
TEST_P (ArdourVst3Host, SongMotionRelocksAtEveryLoopBack)
{
    constexpr int passes = 3;
    const auto input = songInput();
    for (const auto& loop : loopCases)
    {
        SCOPED_TRACE (loop.name);
        const auto session = std::string ("loop-") + loop.name;
        run (session, input, songFrames,
             { "program=Snap Gate", std::string ("set=Motion Sync=") + loop.motionSync,
               "set=Engine=" + engineValue (loop.layer.engineIndex), loopRangeStep() });
        const auto recorded = file ("loop.f32");
        const auto result = run (session, input, songFrames, { loopStep (passes, recorded) });
        const auto audio = recordedLoop (result, recorded, passes).audio;
        ASSERT_EQ (audio.numFrames(), passes * loopFrames);

        const auto secondWhole = differenceDb (audio, loopFrames, audio, 0, loopFrames);
        const auto secondAfterFirstHit = differenceDb (audio, loopFrames + firstHit, audio, firstHit, loopFrames - firstHit);
        const auto thirdWhole = differenceDb (audio, 2 * loopFrames, audio, loopFrames, loopFrames);
        std::cout << "[ figures ] " << loop.name << ": the second pass differs from the first by " << secondWhole
                  << " dB, after the first hit by " << secondAfterFirstHit << " dB; the third from the second by " << thirdWhole
                  << " dB\n";
        if (loop.passesAlike)
        {
            EXPECT_LT (secondAfterFirstHit, -120.0);
            EXPECT_LT (thirdWhole, -120.0);
        }
        else
        {
            // Where the free lanes stand when the transport starts depends on how long Ardour ran
            // Orvenna before: measured from -30 to -20 dB.
            EXPECT_GT (secondAfterFirstHit, -60.0);
            EXPECT_GT (thirdWhole, -60.0);
        }
    }
}

// What the loop test hears from Ardour itself: with Orvenna bypassed, every pass the recorder takes is
// the drum loop as it is, so Ardour neither fades nor declicks the test player's audio at the loop point.
TEST_P (ArdourVst3Host, LoopPlaysTheSameAudioEveryPass)
{
    constexpr int passes = 2;
    const auto input = songInput();
    run ("loop-bypassed", input, songFrames, { "bypass=on", loopRangeStep() });
    const auto recorded = file ("loop-bypassed.f32");
    const auto result = run ("loop-bypassed", input, songFrames, { loopStep (passes, recorded) });
    const auto audio = recordedLoop (result, recorded, passes).audio;
    ASSERT_EQ (audio.numFrames(), passes * loopFrames);

    const auto loop = readFloatWav (ArdourEnvironment::get().loopWav());
    for (int pass = 0; pass < passes; ++pass)
    {
        const auto begin = audio.samples.begin() + 2 * pass * loopFrames;
        EXPECT_EQ (countDifferentSamples (std::vector<float> (begin, begin + 2 * loopFrames), loop.samples), 0)
            << "pass " << pass + 1;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, ArdourVst3Host, ::testing::Values ("VST3"),
                          [] (const auto& testInfo) { return testInfo.param; });
INSTANTIATE_TEST_SUITE_P (Formats, ArdourHost, ::testing::Values ("VST3", "LV2"),
                          [] (const auto& testInfo) { return testInfo.param; });
INSTANTIATE_TEST_SUITE_P (Formats, ArdourLv2Host, ::testing::Values ("LV2"),
                          [] (const auto& testInfo) { return testInfo.param; });

} // namespace
} // namespace orvenna::ardourtest
