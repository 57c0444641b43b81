/*
 * Tests the processor's A/B comparison: one slot is live and the other stored, swapped by
 * switchComparisonSlot and filled by copyComparisonSlotToOther. Both slots are saved in the state
 * as a COMPARE element. Helpers snapshot each parameter's normalised and raw value and scramble
 * all parameters from a seed. They also render two seconds of noise hits through a fresh instance
 * restored from the state, so sounds compare exactly. The tests cover switching, copying, save and
 * restore, states lacking the element, and malformed, duplicated or partial elements.
 */
#include "parameters/ParameterDefinitions.h"
#include "plugin/PluginProcessor.h"
#include "presets/PresetTestSupport.h"
#include "support/StateBlobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

// The A/B comparison kept by the processor: two settings slots, switched and copied from the
// window, and saved with the instance's state.

namespace
{
using orvenna::testing::restore;
using orvenna::testing::stateOf;
using Slot = ostrevane::orvenna::plugin::ComparisonSlots::Slot;
namespace params = ostrevane::orvenna::parameters;

constexpr double sampleRate = 48000.0;
// A render is 96000 samples, which divides into exactly 375 blocks of 256, so render never hands
// over a partial block.
constexpr int blockSize = 256;

/** Every parameter's host-visible value and the raw value the engine reads, in table order. */
struct Values
{
    std::vector<float> hostVisible;
    std::vector<float> raw;

    // Compares floats exactly: switching back must restore identical values, not near ones.
    bool operator== (const Values& other) const { return hostVisible == other.hostVisible && raw == other.raw; }
};

Values valuesOf (OrvennaAudioProcessor& processor)
{
    Values values;
    for (const auto& definition : params::getParameterDefinitions())
    {
        values.hostVisible.push_back (processor.parameterTree.getParameter (definition.id)->getValue());
        values.raw.push_back (processor.parameterTree.getRawParameterValue (definition.id)->load());
    }
    return values;
}

void setPlain (OrvennaAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    // Takes a value in plain units, such as attack at -12 dB, maps it into 0..1 and sets it as a
    // host edit, so listeners are told.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Moves every parameter somewhere random (a seed per call), as a user turning everything would:
    switches and choices to one of their positions. */
void scramble (OrvennaAudioProcessor& processor, int seed)
{
    juce::Random random (seed);
    for (auto* parameter : processor.getParameters())
    {
        const auto steps = parameter->getNumSteps();
        const auto value = random.nextFloat();
        const auto discrete = parameter->isDiscrete() || parameter->isBoolean();
        // Discrete and boolean parameters snap to one of their steps. With 5 steps, a draw of 0.6
        // gives round(0.6 * 4) = 2, stored as 2/4 = 0.5; continuous parameters take the draw as it
        // is.
        parameter->setValueNotifyingHost (
            discrete ? std::round (value * static_cast<float> (steps - 1)) / static_cast<float> (steps - 1) : value);
    }
}

/** Two seconds of decaying noise hits, twice a second, through a freshly prepared processor. */
juce::AudioBuffer<float> render (OrvennaAudioProcessor& processor)
{
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> audio (2, static_cast<int> (sampleRate) * 2);
    juce::Random random (7);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        // Position within the current half-second, so a new hit starts every 24000 samples.
        const auto sinceHit = i % (static_cast<int> (sampleRate) / 2);
        // Noise is scaled to 0.8 and decayed by exp(-n/2000), about 37% after 2000 samples. Seed 7
        // gives the same input on every render.
        const auto sample = (random.nextFloat() * 2.0f - 1.0f) * 0.8f * std::exp (-static_cast<float> (sinceHit) / 2000.0f);
        audio.setSample (0, i, sample);
        audio.setSample (1, i, sample);
    }

    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // Points into audio's own channel data at start, so processing happens in place and audio
        // comes back holding the processor's output.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, blockSize);
        processor.processBlock (block, midi);
    }
    // Released after each render, so every render starts again from prepareToPlay.
    processor.releaseResources();
    return audio;
}

bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Compares both channels sample by sample, exactly; both buffers come from render, so they
    // have the same length.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return false;
    return true;
}

/** The parameter indices the processor announced to its host. */
class HostAnnouncements : public juce::AudioProcessorListener
{
public:
    explicit HostAnnouncements (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }
    // Removes itself in the destructor, so the processor keeps no listener beyond this object's
    // lifetime.
    ~HostAnnouncements() override { processor.removeListener (this); }

    // Records the index of each parameter change the processor reports; it is a set, so repeats
    // count once.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { indices.insert (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::set<int> indices;

private:
    juce::AudioProcessor& processor;
};

/** The sound of an instance with these settings: a new instance restored from its state renders the
    hits (the engine's running state, such as its noise, carries on across renders of one instance). */
juce::AudioBuffer<float> soundOf (OrvennaAudioProcessor& processor)
{
    OrvennaAudioProcessor fresh;
    restore (fresh, stateOf (processor));
    return render (fresh);
}

class Comparison : public ::testing::Test
{
protected:
    // Gives each test its own home folder; the save test checks it at the end to show that no
    // preset folder was created.
    presettest::TemporaryHome home;
    OrvennaAudioProcessor processor;
};

TEST_F (Comparison, ANewInstanceStartsOnAWithBEmpty)
{
    EXPECT_EQ (processor.getActiveComparisonSlot(), Slot::a);
    const auto before = valuesOf (processor);

    processor.switchComparisonSlot();

    EXPECT_EQ (processor.getActiveComparisonSlot(), Slot::b);
    EXPECT_EQ (valuesOf (processor), before) << "B starts as a copy of A";
}

TEST_F (Comparison, SwitchingChangesTheSoundAndEveryValueAndSwitchingBackRestoresBothExactly)
{
    // Slot A takes program 1 and that program's name. dry_wet is forced to full wet, and attack
    // goes to opposite ends in A and B, so their sounds are sure to differ.
    processor.setCurrentProgram (1);
    scramble (processor, 11);
    setPlain (processor, "dry_wet", 1.0f);
    setPlain (processor, "attack", -12.0f);
    const auto valuesA = valuesOf (processor);
    const auto soundA = soundOf (processor);
    const auto nameA = processor.getCurrentPresetName();

    processor.switchComparisonSlot();
    scramble (processor, 12);
    setPlain (processor, "dry_wet", 1.0f);
    setPlain (processor, "attack", 12.0f);
    processor.setCurrentPresetName ("Other");
    const auto valuesB = valuesOf (processor);
    const auto soundB = soundOf (processor);
    ASSERT_FALSE (sameAudio (soundA, soundB));

    // Listening starts only now, so just the announcements from switching back to A are recorded.
    HostAnnouncements host (processor);
    processor.switchComparisonSlot();
    EXPECT_EQ (processor.getActiveComparisonSlot(), Slot::a);
    EXPECT_EQ (valuesOf (processor), valuesA);
    EXPECT_EQ (processor.getCurrentPresetName(), nameA);
    EXPECT_TRUE (sameAudio (soundOf (processor), soundA));
    // Each parameter whose normalised value differs between A and B must have been announced to
    // the host; parameters equal in both need not be.
    for (size_t i = 0; i < valuesA.hostVisible.size(); ++i)
    {
        if (valuesA.hostVisible[i] != valuesB.hostVisible[i])
        {
            EXPECT_EQ (host.indices.count (static_cast<int> (i)), 1u)
                << params::getParameterDefinitions()[i].id << " told to the host";
        }
    }

    processor.switchComparisonSlot();
    EXPECT_EQ (valuesOf (processor), valuesB);
    EXPECT_EQ (processor.getCurrentPresetName(), "Other");
    EXPECT_TRUE (sameAudio (soundOf (processor), soundB));
}

TEST_F (Comparison, CopyingPutsTheActiveSettingsIntoTheOtherSlot)
{
    processor.switchComparisonSlot(); // B
    scramble (processor, 21);
    processor.switchComparisonSlot(); // A
    scramble (processor, 22);
    const auto valuesA = valuesOf (processor);

    // Copies the live A into the stored slot, while the live values stay as they were.
    processor.copyComparisonSlotToOther();
    EXPECT_EQ (processor.getActiveComparisonSlot(), Slot::a);
    EXPECT_EQ (valuesOf (processor), valuesA) << "copying changes nothing live";

    processor.switchComparisonSlot();
    EXPECT_EQ (valuesOf (processor), valuesA);
}

TEST_F (Comparison, TheSlotsSurviveASaveAndRestoreIntoANewInstanceAndTouchNoPresetFile)
{
    scramble (processor, 31);
    processor.switchComparisonSlot(); // B
    scramble (processor, 32);
    const auto valuesB = valuesOf (processor);
    processor.switchComparisonSlot(); // A
    const auto valuesA = valuesOf (processor);
    processor.switchComparisonSlot(); // B again, A in the other slot
    // The state is saved with B live and A stored.
    const auto blob = stateOf (processor);

    OrvennaAudioProcessor reopened;
    restore (reopened, blob);
    EXPECT_EQ (reopened.getActiveComparisonSlot(), Slot::b);
    EXPECT_EQ (valuesOf (reopened).hostVisible, valuesB.hostVisible);
    // Saving the restored instance must reproduce the same bytes.
    EXPECT_EQ (stateOf (reopened), blob) << "saved again unchanged";

    reopened.switchComparisonSlot();
    EXPECT_EQ (valuesOf (reopened).hostVisible, valuesA.hostVisible);

    // The slots live only in the plugin state, so no preset folder may appear under the temporary
    // home.
    EXPECT_FALSE (home.folder.getChildFile (".config/Ostrevane/Orvenna/Presets").exists());
}

TEST_F (Comparison, AStateWithoutTheSlotsLoadsAsBeforeAndStartsOnAWithBEmpty)
{
    processor.switchComparisonSlot();
    scramble (processor, 41);

    OrvennaAudioProcessor source;
    scramble (source, 42);
    auto xml = juce::AudioProcessor::getXmlFromBinary (stateOf (source).getData(), static_cast<int> (stateOf (source).getSize()));
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByName ("COMPARE"), nullptr) << "our own states carry the slots";
    // Removing COMPARE gives a state like one saved without comparison slots.
    xml->removeChildElement (xml->getChildByName ("COMPARE"), true);
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary (*xml, older);

    restore (processor, older);
    // The parameters come from the state, and the earlier setup (B live, scrambled) is dropped: A
    // is live and B starts again as a copy of the live values.
    EXPECT_EQ (valuesOf (processor).hostVisible, valuesOf (source).hostVisible);
    EXPECT_EQ (processor.getActiveComparisonSlot(), Slot::a);
    const auto live = valuesOf (processor);
    processor.switchComparisonSlot();
    EXPECT_EQ (valuesOf (processor), live) << "B is empty again";
}

struct BrokenSlotsCase
{
    const char* name;
    const char* element;
};

// Combines the fixture with a parameter, so each broken element runs with its own temporary home
// and processor.
class BrokenSlots : public Comparison, public ::testing::WithParamInterface<BrokenSlotsCase>
{
};

TEST_P (BrokenSlots, AreTakenWithinRangeOrNotAtAllWhileTheParametersLoad)
{
    OrvennaAudioProcessor source;
    setPlain (source, "attack", 9.0f);
    auto xml = juce::AudioProcessor::getXmlFromBinary (stateOf (source).getData(), static_cast<int> (stateOf (source).getSize()));
    xml->removeChildElement (xml->getChildByName ("COMPARE"), true);
    // Replaces the source's own COMPARE element with the case's malformed one before restoring.
    xml->addChildElement (juce::parseXML (GetParam().element).release());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);

    restore (processor, blob);
    // The parameters still load whatever the COMPARE element holds, so attack keeps its 9.
    EXPECT_FLOAT_EQ (processor.parameterTree.getRawParameterValue ("attack")->load(), 9.0f);

    const auto saved = stateOf (processor);
    OrvennaAudioProcessor reopened;
    restore (reopened, saved);
    // Whatever was taken from the broken element must survive another save and restore unchanged.
    EXPECT_EQ (stateOf (reopened), saved) << "what was taken is saved again unchanged";

    processor.switchComparisonSlot();
    // After switching to the other slot, every normalised value must lie in 0..1, so out-of-range
    // or nan slot values were not taken as they stand.
    for (const auto value : valuesOf (processor).hostVisible)
        EXPECT_TRUE (value >= 0.0f && value <= 1.0f);
}

TEST_F (Comparison, OnlyTheFirstSlotsElementIsTakenAndNoneIsKeptInTheParameterTree)
{
    OrvennaAudioProcessor source;
    auto xml = juce::AudioProcessor::getXmlFromBinary (stateOf (source).getData(), static_cast<int> (stateOf (source).getSize()));
    xml->removeChildElement (xml->getChildByName ("COMPARE"), true);
    xml->addChildElement (juce::parseXML (R"(<COMPARE active="B"/>)").release());
    // Two COMPARE elements: the first makes B live with no slot, and the second makes A live with
    // a stale slot.
    xml->addChildElement (juce::parseXML (R"(<COMPARE active="A"><SLOT presetName="Stale"/></COMPARE>)").release());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);

    restore (processor, blob);
    // The first element decides, so B is live.
    EXPECT_EQ (processor.getActiveComparisonSlot(), Slot::b);
    // The element is read out of the state and is not kept as a child of the parameter tree's
    // ValueTree.
    EXPECT_FALSE (processor.parameterTree.state.getChildWithName ("COMPARE").isValid());

    const auto saved = stateOf (processor);
    const auto savedXml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    auto elements = 0;
    // Counts the COMPARE children of the saved state; only one may be written back.
    for (const auto* element : savedXml->getChildWithTagNameIterator ("COMPARE"))
        elements += element != nullptr ? 1 : 0;
    EXPECT_EQ (elements, 1);

    OrvennaAudioProcessor reopened;
    restore (reopened, saved);
    EXPECT_EQ (stateOf (reopened), saved);
}

TEST_F (Comparison, ASlotWithoutSomeParametersGivesThemTheirDefaults)
{
    OrvennaAudioProcessor source;
    auto xml = juce::AudioProcessor::getXmlFromBinary (stateOf (source).getData(), static_cast<int> (stateOf (source).getSize()));
    xml->removeChildElement (xml->getChildByName ("COMPARE"), true);
    // A slot that names only attack, with a normalised value of 1.
    xml->addChildElement (
        juce::parseXML (R"(<COMPARE active="A"><SLOT presetName="Old"><PARAM id="attack" value="1"/></SLOT></COMPARE>)")
            .release());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    restore (processor, blob);
    // Scrambles the live A, so its values differ from those in the stored slot.
    scramble (processor, 51);

    processor.switchComparisonSlot();

    // A normalised 1 is the top of attack's -15 to 15 range, so the raw value becomes 15.
    EXPECT_FLOAT_EQ (processor.parameterTree.getRawParameterValue ("attack")->load(), 15.0f);
    EXPECT_EQ (processor.getCurrentPresetName(), "Old");
    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
        if (id != "attack")
        {
            // Every parameter absent from the slot returns to its default instead of keeping its
            // scrambled value.
            EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id;
        }
    }
}

// The lambda names each instance after its case's name field instead of its index.
INSTANTIATE_TEST_SUITE_P (
    Elements, BrokenSlots,
    ::testing::Values (BrokenSlotsCase { "UnknownLetter", R"(<COMPARE active="C"/>)" },
                       BrokenSlotsCase { "NoLetter", R"(<COMPARE><SLOT presetName="x"/></COMPARE>)" },
                       BrokenSlotsCase {
                           "ValuesOutOfRange",
                           R"(<COMPARE active="B"><SLOT presetName=" "><PARAM id="attack" value="7"/>)"
                           R"(<PARAM id="sustain" value="-3"/><PARAM id="dry_wet" value="nan"/></SLOT></COMPARE>)" },
                       BrokenSlotsCase { "EmptySlot", R"(<COMPARE active="A"><SLOT/></COMPARE>)" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
