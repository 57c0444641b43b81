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
#include <functional>
#include <thread>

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

/** The hosted editor shown on the screen as a host shows it: its own top-level window. */
std::unique_ptr<juce::AudioProcessorEditor> showEditor (juce::AudioPluginInstance& instance)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    if (editor == nullptr)
        return nullptr;

    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);
    return editor;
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
[[maybe_unused]] bool showsHostPlaceholder (const juce::Image& shot)
{
    const auto corner = shot.getPixelAt (5, 5);
    return corner.getRed() > 100 && corner.getGreen() > 100 && corner.getBlue() > 100;
}

class Vst3Editor : public ::testing::Test
{
protected:
    Vst3Editor() { installTolerantXErrorHandler(); }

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

    editor.reset();
    pumpMessagesFor (100);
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
} // namespace
