// The plug-in's window opened through the Windows VST3 host while audio flows, captured from the
// screen (under Wine: the virtual X server's) and kept as a build artefact, with the same landmarks
// checked as on Linux, at 100 % and at a zoom the user chose before. Windows builds made with
// mingw-w64 draw text through GDI, not DirectWrite, so glyph shapes differ from the Linux picture;
// colours and layout must not.
#include "GdiScreen.h"
#include "PluginHostSupport.h"
#include "WindowPicture.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace
{
using namespace orvenna::testing;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Plays drums through the instance on its own thread at about the real-time rate, as a host's
    audio callback would, while the message loop runs for the given time, so that the meters have
    something to show. */
void playWhilePumpingMessages (juce::AudioPluginInstance& instance, int milliseconds)
{
    std::atomic<bool> running { true };
    std::thread audio (
        [&]
        {
            const auto loop = makeDrumLoop (sampleRate, static_cast<int> (sampleRate));
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            for (int position = 0; running; position = (position + blockSize) % (loop.getNumSamples() - blockSize))
            {
                for (int channel = 0; channel < 2; ++channel)
                    block.copyFrom (channel, 0, loop, channel, position, blockSize);
                instance.processBlock (block, midi);
                juce::Thread::sleep (static_cast<int> (1000.0 * blockSize / sampleRate));
            }
        });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    running = false;
    audio.join();
}

/** The zoom remembered for the Windows user (%APPDATA%, under Wine in the test run's own prefix)
    while it lives; the settings file is as it was afterwards, so the other window tests open at
    100 %. */
class RememberedZoom
{
public:
    explicit RememberedZoom (double zoom)
    {
        if (settings.existsAsFile())
            previous = settings.loadFileAsString();
        written = settings.getParentDirectory().createDirectory().wasOk()
                  && settings.replaceWithText ("{\"zoom\": " + juce::String (zoom) + "}");
    }

    ~RememberedZoom()
    {
        if (previous.has_value())
            settings.replaceWithText (*previous);
        else
            settings.deleteFile();
    }

    const juce::File settings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                    .getChildFile ("Ostrevane")
                                    .getChildFile ("Orvenna")
                                    .getChildFile ("window.json");
    bool written = false;

private:
    std::optional<juce::String> previous;
};

TEST (WindowsEditor, WindowShowsThePhosphorScreenWhileAudioFlows)
{
    auto instance = createBuiltVst3Instance (sampleRate, blockSize);
    ASSERT_NE (instance, nullptr);
    instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    auto editor = showEditor (*instance);
    ASSERT_NE (editor, nullptr);

    playWhilePumpingMessages (*instance, 3000);
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 640);

    const auto shot = captureScreenArea (editor->getScreenBounds());
    keepPicture (shot, juce::File (ORVENNA_ARTEFACT_DIR).getChildFile ("orvenna-window-windows.png"));
    expectThePhosphorScreen (shot);

    // The level meters are not checked here: under Wine they stay dark (see the README's Windows
    // section); the Linux window test checks them.

    editor.reset();
    pumpMessagesFor (100);
    instance->releaseResources();
}

/** A window opens at the zoom the user last chose, found where the Windows build keeps it; the
    picture of the screen, brought back to 960 x 640, is the window as always. */
TEST (WindowsEditor, OpensAtTheRememberedZoomAndShowsTheWindowOnTheScreen)
{
    const RememberedZoom remembered (1.5);
    ASSERT_TRUE (remembered.written) << remembered.settings.getFullPathName();

    auto instance = createBuiltVst3Instance (sampleRate, blockSize);
    ASSERT_NE (instance, nullptr);
    auto editor = showEditor (*instance);
    ASSERT_NE (editor, nullptr);
    pumpMessagesUntil ([&] { return editor->getWidth() == 1440 && editor->isShowing(); }, 5000);
    pumpMessagesFor (600);

    EXPECT_EQ (editor->getWidth(), 1440);
    EXPECT_EQ (editor->getHeight(), 960);

    const auto shot = captureScreenArea (editor->getScreenBounds());
    keepPicture (shot, juce::File (ORVENNA_ARTEFACT_DIR).getChildFile ("orvenna-window-windows-150.png"));
    ASSERT_EQ (shot.getWidth(), 1440) << "the virtual screen holds the whole window";
    expectThePhosphorScreen (shot.rescaled (960, 640, juce::Graphics::highResamplingQuality));

    editor.reset();
    pumpMessagesFor (100);
}
} // namespace
