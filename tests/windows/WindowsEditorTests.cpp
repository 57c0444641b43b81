// The plug-in's window opened through the Windows VST3 host while audio flows, captured from the
// screen (under Wine: the virtual X server's) and kept as a build artefact, with the same landmarks
// checked as on Linux. Windows builds made with mingw-w64 draw text through GDI, not DirectWrite,
// so glyph shapes differ from the Linux picture; colours and layout must not.
#include "GdiScreen.h"
#include "PluginHostSupport.h"
#include "WindowPicture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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

TEST (WindowsEditor, WindowShowsThePhosphorScreenWhileAudioFlows)
{
    auto instance = createBuiltVst3Instance (sampleRate, blockSize);
    ASSERT_NE (instance, nullptr);
    instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);

    playWhilePumpingMessages (*instance, 3000);
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 640);

    const auto shot = captureScreenArea (editor->getScreenBounds());
    keepPicture (shot, juce::File (ORVENNA_ARTEFACT_DIR).getChildFile ("orvenna-window-windows.png"));
    expectThePhosphorScreen (shot);

    // The level meters are not checked here: under Wine they stay dark (see the README's Windows
    // section); the Linux window test checks them.

    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    instance->releaseResources();
}
} // namespace
