// The plug-in's window opened through the Windows VST3 host while audio flows, captured from the
// screen (under Wine: the virtual X server's) and kept as a build artefact, with the same landmarks
// checked as on Linux. Windows builds made with mingw-w64 draw text through GDI, not DirectWrite,
// so glyph shapes differ from the Linux picture; colours and layout must not.
#include "GdiScreen.h"
#include "PluginHostSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
using namespace orvenna::testing;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& matches)
{
    auto count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += matches (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

bool isNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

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
    ASSERT_TRUE (shot.isValid());
    ASSERT_EQ (shot.getWidth(), 960);
    ASSERT_EQ (shot.getHeight(), 640);
    const juce::File artefacts (ORVENNA_ARTEFACT_DIR);
    ASSERT_TRUE (artefacts.createDirectory());
    const auto png = artefacts.getChildFile ("orvenna-window-windows.png");
    png.deleteFile();
    {
        juce::FileOutputStream stream (png);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, stream));
    }

    // The dark screen in the margin, darkened further by the vignette toward the corners.
    const auto corner = shot.getPixelAt (5, 5);
    EXPECT_LT (juce::jmax (corner.getRed(), corner.getGreen(), corner.getBlue()), 16) << corner.toDisplayString (false);

    // The title in bright grey text.
    EXPECT_GT (countPixels (shot, { 22, 18, 120, 32 }, [] (juce::Colour c) { return isNear (c, juce::Colour (0xffc0c0c0), 12); }),
               20);

    // The attack knob's value arc in the violet accent (the knob sits at its middle, 0 dB).
    EXPECT_GT (countPixels (shot, { 41, 116, 86, 78 }, [] (juce::Colour c) { return isNear (c, juce::Colour (0xff9070c0), 24); }),
               10);

    // The level meters are not checked here: under Wine they stay dark (see the README's Windows
    // section); the Linux window test checks them.

    // Without a host tempo the badge is violet: its top edge is bluer than it is green.
    EXPECT_GT (countPixels (shot, { 100, 602, 400, 20 },
                            [] (juce::Colour c) { return c.getBlue() > c.getGreen() + 15 && c.getRed() > c.getGreen() + 5; }),
               20);

    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    instance->releaseResources();
}
} // namespace
