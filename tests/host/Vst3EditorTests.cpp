#include "PluginHostSupport.h"
#include "WindowPicture.h"
#include "X11Screen.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <malloc.h>

#if ORVENNA_SANITIZED_BUILD
#include <sanitizer/allocator_interface.h>
#endif

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace orvenna::testing;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Plays a drum loop through the instance on its own thread at about the real-time rate, as an
    audio device callback would, until destroyed. */
class AudioFlow
{
public:
    explicit AudioFlow (juce::AudioPluginInstance& instanceToPlay) : instance (instanceToPlay)
    {
        instance.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        instance.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~AudioFlow()
    {
        running = false;
        thread.join();
        instance.releaseResources();
    }

    int blocksProcessed() const { return blocks.load(); }

private:
    void run()
    {
        const auto loop = makeDrumLoop (sampleRate, static_cast<int> (sampleRate));
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        const auto blockMs = 1000.0 * blockSize / sampleRate;
        auto position = 0;
        auto next = juce::Time::getMillisecondCounterHiRes();

        while (running)
        {
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, loop, channel, position, blockSize);
            position = (position + blockSize) % (loop.getNumSamples() - blockSize);

            instance.processBlock (block, midi);
            ++blocks;

            next += blockMs;
            const auto wait = next - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0.0)
                juce::Thread::sleep (static_cast<int> (wait));
        }
    }

    juce::AudioPluginInstance& instance;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

/** Closes a hosted editor once its window has stopped moving. JUCE's X11 embedding posts a
    call for every size change of the plug-in's window that it runs later on the message thread
    without a guard, so a window destroyed while one is queued is touched after it is gone. */
void closeEditor (std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    constexpr int sliceMs = 50;
    constexpr int stableSlicesNeeded = 5;
    constexpr int timeoutMs = 5000;

    auto bounds = editor->getScreenBounds();
    int stableSlices = 0;
    for (int waited = 0; stableSlices < stableSlicesNeeded && waited < timeoutMs; waited += sliceMs)
    {
        pumpMessagesFor (sliceMs);
        const auto now = editor->getScreenBounds();
        stableSlices = now == bounds ? stableSlices + 1 : 0;
        bounds = now;
    }

    editor.reset();
    pumpMessagesFor (100);
}

juce::File artefactFolder()
{
    return juce::File (ORVENNA_ARTEFACT_DIR);
}

long long heapInUse()
{
#if ORVENNA_SANITIZED_BUILD
    // The sanitizers bring their own allocator, which malloc's statistics do not see.
    return static_cast<long long> (__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<long long> (mallinfo2().uordblks);
#endif
}

/** The corner of the window where our screen is dark shows a light grey instead. */
bool showsHostPlaceholder (const juce::Image& shot)
{
    const auto corner = shot.getPixelAt (5, 5);
    return corner.getRed() > 100 && corner.getGreen() > 100 && corner.getBlue() > 100;
}

/** A home folder of its own for the test's lifetime, so the plug-in finds the window settings the
    test writes (and never the user's). */
class ScratchHome
{
public:
    ScratchHome()
    {
        if (const auto* home = std::getenv ("HOME"))
            previous = home;
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScratchHome()
    {
        ::setenv ("HOME", previous.c_str(), 1);
        folder.deleteRecursively();
    }

    juce::File windowSettings() const { return folder.getChildFile (".config/Ostrevane/Orvenna/window.json"); }

    void rememberZoom (double zoom) const
    {
        ASSERT_TRUE (windowSettings().getParentDirectory().createDirectory());
        ASSERT_TRUE (windowSettings().replaceWithText ("{\"zoom\": " + juce::String (zoom) + "}"));
    }

    double rememberedZoom() const
    {
        return static_cast<double> (juce::JSON::parse (windowSettings().loadFileAsString()).getProperty ("zoom", 0.0));
    }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("home", "");

private:
    std::string previous;
};

class Vst3Editor : public ::testing::Test
{
protected:
    Vst3Editor() { installTolerantXErrorHandler(); }

    ScratchHome home;
    std::unique_ptr<juce::AudioPluginInstance> instance = createBuiltVst3Instance (sampleRate, blockSize);
};

TEST_F (Vst3Editor, WindowShowsThePhosphorScreenWhileAudioFlows)
{
    ASSERT_NE (instance, nullptr);
    AudioFlow audio (*instance);
    auto editor = showEditor (*instance);
    ASSERT_NE (editor, nullptr);

    pumpMessagesFor (1000);
    EXPECT_GT (audio.blocksProcessed(), 50);
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 640);

    const auto shot = captureScreenArea (editor->getScreenBounds());
    keepPicture (shot, artefactFolder().getChildFile ("orvenna-window.png"));

#if JUCE_MAJOR_VERSION >= 8
    // JUCE 8's VST3 host now and then never maps the window it embeds a plug-in's view in, whichever
    // JUCE built the plug-in (a JUCE 7 host shows a JUCE 8 build of Orvenna every time): the screen
    // then shows the host's light grey where our dark screen belongs.
    if (showsHostPlaceholder (shot))
        GTEST_SKIP() << "JUCE 8's VST3 host left the window holding the plug-in unmapped";
#endif

    expectThePhosphorScreen (shot);

    // The input meter lights green cells for the drum loop flowing through the plug-in.
    EXPECT_GT (countPixels (shot, { 734, 390, 188, 82 },
                            [] (juce::Colour c)
                            { return c.getGreen() > 120 && c.getGreen() > c.getRed() + 30 && c.getGreen() > c.getBlue() + 30; }),
               20);

    closeEditor (editor);
}

TEST_F (Vst3Editor, OpeningAndClosingRepeatedlyWhileAudioRunsLeavesNothingBehind)
{
    ASSERT_NE (instance, nullptr);
    AudioFlow audio (*instance);

    const auto openAndClose = [this]
    {
        auto editor = showEditor (*instance);
        ASSERT_NE (editor, nullptr);
        pumpMessagesFor (60);
        editor.reset();
        pumpMessagesFor (20);
    };

    // One round first, so caches the framework fills once (fonts, glyphs, images) are in place.
    openAndClose();
    const auto windowsBefore = ownTopLevelWindowCount();
    const auto heapBefore = heapInUse();

    // What an open window holds, to scale the allowance: leaking a fifth of it per round fails.
    long long windowCost = 0;
    {
        auto editor = showEditor (*instance);
        ASSERT_NE (editor, nullptr);
        pumpMessagesFor (60);
        windowCost = heapInUse() - heapBefore;
        EXPECT_GT (ownTopLevelWindowCount(), windowsBefore) << "the open window is counted";
    }
    pumpMessagesFor (20);
    ASSERT_GT (windowCost, 50 * 1024) << "an open window holds its widgets";

    constexpr int rounds = 30;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE (round);
        openAndClose();
        ASSERT_EQ (instance->getActiveEditor(), nullptr);
    }

    EXPECT_EQ (ownTopLevelWindowCount(), windowsBefore);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
    EXPECT_LT (heapInUse() - heapBefore, rounds * windowCost / 5) << "bytes kept after " << rounds << " windows";
    EXPECT_GT (audio.blocksProcessed(), rounds * 5);
}

struct ZoomCase
{
    double zoom;
    int width;
    int height;
};

void PrintTo (const ZoomCase& c, std::ostream* os)
{
    *os << c.zoom;
}

class Vst3EditorZoom : public Vst3Editor, public ::testing::WithParamInterface<ZoomCase>
{
};

/** A window opens at the zoom the user last chose; the picture of the screen, brought back to
    960 x 640, is the window as always. */
TEST_P (Vst3EditorZoom, OpensAtTheRememberedZoomAndShowsTheWindowOnTheScreen)
{
    ASSERT_NE (instance, nullptr);
    home.rememberZoom (GetParam().zoom);
    auto editor = showEditor (*instance);
    ASSERT_NE (editor, nullptr);
    pumpMessagesFor (600);

    EXPECT_EQ (editor->getWidth(), GetParam().width);
    EXPECT_EQ (editor->getHeight(), GetParam().height);

    const auto shot = captureScreenArea (editor->getScreenBounds());
    keepPicture (shot, artefactFolder().getChildFile ("orvenna-window-" + juce::String (juce::roundToInt (GetParam().zoom * 100))
                                                      + ".png"));
#if JUCE_MAJOR_VERSION >= 8
    if (showsHostPlaceholder (shot))
        GTEST_SKIP() << "JUCE 8's VST3 host left the window holding the plug-in unmapped";
#endif
    ASSERT_EQ (shot.getWidth(), GetParam().width) << "the virtual screen holds the whole window";
    expectThePhosphorScreen (shot.rescaled (960, 640, juce::Graphics::highResamplingQuality));
    closeEditor (editor);
}

INSTANTIATE_TEST_SUITE_P (Zooms, Vst3EditorZoom,
                          ::testing::Values (ZoomCase { 0.75, 720, 480 }, ZoomCase { 1.0, 960, 640 }, ZoomCase { 1.5, 1440, 960 },
                                             ZoomCase { 2.0, 1920, 1280 }),
                          [] (const auto& testInfo)
                          { return "Percent" + std::to_string (juce::roundToInt (testInfo.param.zoom * 100)); });

struct FrameCase
{
    int requestedWidth;
    int requestedHeight;
    int width;
    int height;
};

void PrintTo (const FrameCase& c, std::ostream* os)
{
    *os << c.requestedWidth << "x" << c.requestedHeight;
}

class Vst3EditorFrame : public Vst3Editor, public ::testing::WithParamInterface<FrameCase>
{
};

/** The host sizes its frame; the plug-in's size check gives the nearest 3 : 2 size within the
    limits, the window takes it, and it is the zoom the next window opens at. */
TEST_P (Vst3EditorFrame, SnapsToTheNearestThreeByTwoSizeWithinTheLimits)
{
    ASSERT_NE (instance, nullptr);
    auto editor = showEditor (*instance);
    ASSERT_NE (editor, nullptr);
    pumpMessagesFor (300);

    editor->setSize (GetParam().requestedWidth, GetParam().requestedHeight);
    const auto expectedZoom = GetParam().width / 960.0;
    pumpMessagesUntil (
        [&] { return editor->getWidth() == GetParam().width && std::abs (home.rememberedZoom() - expectedZoom) < 1.0e-6; });

    EXPECT_EQ (editor->getWidth(), GetParam().width);
    EXPECT_EQ (editor->getHeight(), GetParam().height);
    EXPECT_NEAR (home.rememberedZoom(), expectedZoom, 1.0e-6);

    closeEditor (editor);
    auto reopened = showEditor (*instance);
    ASSERT_NE (reopened, nullptr);
    pumpMessagesUntil ([&] { return reopened->getWidth() == GetParam().width; });
    EXPECT_EQ (reopened->getWidth(), GetParam().width);
    closeEditor (reopened);
}

INSTANTIATE_TEST_SUITE_P (Frames, Vst3EditorFrame,
                          ::testing::Values (FrameCase { 1500, 800, 1200, 800 }, FrameCase { 1200, 1000, 1200, 800 },
                                             FrameCase { 3000, 2000, 1920, 1280 }, FrameCase { 300, 300, 720, 480 }),
                          [] (const auto& testInfo) {
                              return std::to_string (testInfo.param.requestedWidth) + "x"
                                     + std::to_string (testInfo.param.requestedHeight);
                          });

/** The A and B buttons under Load and Save, where a user clicks them (in the window at 100 %). */
constexpr juce::Point<int> slotAButtonCentre { 819, 66 };
constexpr juce::Point<int> slotBButtonCentre { 850, 66 };

std::vector<float> hostedValues (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* parameter : instance.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

/** Runs the message loop until the window shows on the screen, rather than the light grey of a
    host's window left unmapped; whether it does. */
bool waitUntilOnTheScreen (juce::Component& editor)
{
    return pumpMessagesUntil ([&] { return ! showsHostPlaceholder (captureScreenArea (editor.getScreenBounds())); }, 5000);
}

/** Settings A and B set by clicks in the window travel with the instance's state: a new instance
    restored from it has B's values, and a click on A there brings back A's. */
TEST_F (Vst3Editor, ComparisonSlotsClickedInTheWindowTravelWithTheState)
{
    ASSERT_NE (instance, nullptr);
    auto editor = showEditor (*instance);
    ASSERT_NE (editor, nullptr);
    pumpMessagesFor (400);
    const auto shown = waitUntilOnTheScreen (*editor);
#if JUCE_MAJOR_VERSION >= 8
    // JUCE 8's VST3 host now and then never maps the window it embeds the plug-in's view in (see
    // WindowShowsThePhosphorScreenWhileAudioFlows); a click there reaches nothing.
    if (! shown)
        GTEST_SKIP() << "JUCE 8's VST3 host left the window holding the plug-in unmapped";
#endif
    ASSERT_TRUE (shown);

    setHostedParameter (*instance, "attack", 6.0f, -15.0f, 15.0f);
    pumpMessagesFor (100);
    const auto valuesA = hostedValues (*instance);

    ASSERT_TRUE (clickScreenAt (editor->getScreenPosition() + slotBButtonCentre));
    pumpMessagesFor (300);
    setHostedParameter (*instance, "attack", -9.0f, -15.0f, 15.0f);
    setHostedParameter (*instance, "sustain", 12.0f, -24.0f, 24.0f);
    pumpMessagesFor (100);
    const auto valuesB = hostedValues (*instance);
    ASSERT_NE (valuesA, valuesB);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    closeEditor (editor);

    auto second = createBuiltVst3Instance (sampleRate, blockSize);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    pumpMessagesFor (100);
    const auto restored = hostedValues (*second);
    ASSERT_EQ (restored.size(), valuesB.size());
    for (size_t i = 0; i < restored.size(); ++i)
        EXPECT_NEAR (restored[i], valuesB[i], 1.0e-6f) << i;

    auto secondEditor = showEditor (*second);
    ASSERT_NE (secondEditor, nullptr);
    pumpMessagesFor (400);
    const auto secondShown = waitUntilOnTheScreen (*secondEditor);
#if JUCE_MAJOR_VERSION >= 8
    // JUCE 8's VST3 host now and then never maps the window it embeds the plug-in's view in (see
    // WindowShowsThePhosphorScreenWhileAudioFlows); a click there reaches nothing.
    if (! secondShown)
        GTEST_SKIP() << "JUCE 8's VST3 host left the window holding the plug-in unmapped";
#endif
    ASSERT_TRUE (secondShown);
    ASSERT_TRUE (clickScreenAt (secondEditor->getScreenPosition() + slotAButtonCentre));
    pumpMessagesFor (300);

    const auto switched = hostedValues (*second);
    for (size_t i = 0; i < switched.size(); ++i)
        EXPECT_NEAR (switched[i], valuesA[i], 1.0e-6f) << i;

    closeEditor (secondEditor);
}
} // namespace
