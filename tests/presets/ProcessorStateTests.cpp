/*
 * Tests how the processor saves and restores its state, keeps its preset name and maps that name
 * to one of the nine factory programs. Most blobs start as a default processor's own state, are
 * parsed to XML, edited and wrapped again in the same binary header, so each test changes exactly
 * one thing against what the writer makes. Accepted edits must restore the values and name. Each
 * case in the rejected table must leave values, name and program index as they were. Throughout,
 * the program index follows the preset name, not the parameter values.
 */
#include "PresetTestSupport.h"

#include "plugin/PluginProcessor.h"
#include "presets/FactoryPresets.h"
#include "support/StateBlobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <thread>

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace
{
using orvenna::testing::restore;
using orvenna::testing::stateOf;
using namespace presettest;
namespace presets = ostrevane::orvenna::presets;

// Wraps XML text the way the tests expect a state blob to look: a 32-bit magic number, the text's
// UTF-8 byte count, the bytes, then a zero byte, all little-endian. For the 4-byte text "<A/>" the
// blob is 4 + 4 + 4 + 1 = 13 bytes.
juce::MemoryBlock blobFromXmlText (const juce::String& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    // Flushing before returning makes the block's size match the bytes written, so callers see no
    // spare stream capacity after the zero byte.
    out.flush();
    return blob;
}

// Undoes blobFromXmlText: skips the 8 header bytes and leaves off the trailing zero, so a 13-byte
// blob gives 13 - 9 = 4 bytes of text. The header is not checked, so the blob must come from the
// writer or from blobFromXmlText.
juce::String xmlTextOf (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, static_cast<int> (blob.getSize()) - 9);
}

/** A complete state as our writer makes it, changed by the given edit. */
juce::MemoryBlock editedState (const std::function<void (juce::XmlElement&)>& edit)
{
    OrvennaAudioProcessor source;
    auto xml = juce::parseXML (xmlTextOf (stateOf (source)));
    edit (*xml);
    // Writing on one line keeps the XML header and the root's closing tag findable by the plain
    // text searches in nestedState and the entity case.
    return blobFromXmlText (xml->toString (juce::XmlElement::TextFormat().singleLine()));
}

// Looks only at the root's direct children and takes the first whose id matches; the id must exist
// in the blob being edited.
juce::XmlElement& paramChild (juce::XmlElement& root, const juce::String& id)
{
    auto* child = root.getChildByAttribute ("id", id);
    jassert (child != nullptr);
    return *child;
}

TEST (ProcessorState, RoundTripRestoresEveryParameterAndTheName)
{
    OrvennaAudioProcessor source;
    setEveryParameterAwayFromDefault (source.parameterTree);
    source.setCurrentPresetName ("My Kit");

    OrvennaAudioProcessor target;
    restore (target, stateOf (source));

    EXPECT_EQ (readAllValues (target.parameterTree), readAllValues (source.parameterTree));
    EXPECT_EQ (target.getCurrentPresetName(), "My Kit");
    // "My Kit" matches no factory preset name, so the restored state selects program 0.
    EXPECT_EQ (target.getCurrentProgramIndex(), 0);
}

TEST (ProcessorState, ProgramFollowsTheRestoredNameNotTheValues)
{
    OrvennaAudioProcessor source;
    source.setCurrentPresetName ("Snap Gate");
    setValue (source.parameterTree, "attack", -7.0f);

    OrvennaAudioProcessor target;
    restore (target, stateOf (source));

    EXPECT_EQ (target.getCurrentPresetName(), "Snap Gate");
    // The restored name alone picks program 2: attack is -7 and sustain stays at its default, so
    // the values come from the blob rather than from the factory preset of that name.
    EXPECT_EQ (target.getCurrentProgramIndex(), 2);
    EXPECT_FLOAT_EQ (valueOf (target.parameterTree, "attack"), -7.0f);
    expectAtDefault (target.parameterTree, "sustain");
}

TEST (ProcessorState, BlobIsTheFrameworksXmlWrapping)
{
    OrvennaAudioProcessor processor;
    processor.setCurrentProgram (4);
    const auto blob = stateOf (processor);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());

    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The length field counts only the text, so it is the blob size minus the 8 header bytes and
    // the final zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto xml = juce::parseXML (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes) + 8));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    EXPECT_EQ (xml->getStringAttribute ("currentPresetName"), "Click Trace");
    auto parameterChildren = 0;
    for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        parameterChildren += child != nullptr ? 1 : 0;
    EXPECT_EQ (parameterChildren, params::numParameters);
    // The root holds one PARAM child per parameter plus one COMPARE element, so any new child the
    // writer adds changes this count.
    EXPECT_EQ (xml->getNumChildElements(), params::numParameters + 1) << "and the A/B comparison's element";
    EXPECT_NE (xml->getChildByName ("COMPARE"), nullptr);
    EXPECT_EQ (paramChild (*xml, "syn_click_pitch").getDoubleAttribute ("value"), 420.0);
}

TEST (ProcessorState, BlankNameBecomesUntitled)
{
    OrvennaAudioProcessor processor;
    processor.setCurrentProgram (2);

    restore (processor, editedState ([] (auto& xml) { xml.setAttribute ("currentPresetName", "   "); }));

    EXPECT_EQ (processor.getCurrentPresetName(), "Untitled");
    // A name that trims to nothing is stored as "Untitled" and drops the program to 0, though
    // program 2 was selected before the restore.
    EXPECT_EQ (processor.getCurrentProgramIndex(), 0);
}

TEST (ProcessorState, MissingNameKeepsThePresentOneAndItsProgram)
{
    OrvennaAudioProcessor processor;
    processor.setCurrentProgram (6);

    restore (processor, editedState ([] (auto& xml) { xml.removeAttribute ("currentPresetName"); }));

    EXPECT_EQ (processor.getCurrentPresetName(), "Dust Machine");
    EXPECT_EQ (processor.getCurrentProgramIndex(), 6);
    // Only the program and name survive from before; body_damp shows the blob's default values
    // were still applied.
    expectAtDefault (processor.parameterTree, "body_damp"); // the values still come from the blob
}

TEST (ProcessorState, ExtraChildrenPropertiesAndARootInOtherCaseAreAccepted)
{
    OrvennaAudioProcessor processor;

    restore (processor, editedState (
                            [] (auto& xml)
                            {
                                // Each edit is one the reader must tolerate: a lower-case root
                                // tag, an unknown root attribute, an extra attribute on a PARAM, a
                                // PARAM with an unknown id, and an unknown nested element.
                                xml.setTagName ("parameters");
                                xml.setAttribute ("futureSetting", 3);
                                paramChild (xml, "attack").setAttribute ("value", 4.0);
                                paramChild (xml, "attack").setAttribute ("note", "extra");
                                auto* extra = xml.createNewChildElement ("PARAM");
                                extra->setAttribute ("id", "not_a_parameter");
                                extra->setAttribute ("value", 1.0);
                                xml.createNewChildElement ("FUTURE")->createNewChildElement ("NESTED");
                            }));

    EXPECT_FLOAT_EQ (valueOf (processor.parameterTree, "attack"), 4.0f);
}

// A value out of its parameter's range, or given twice (the XML parser lets a repeated attribute
// through), is kept as the parameter takes it, so that the restored state saves as it was restored.
TEST (ProcessorState, ValuesOutOfRangeOrGivenTwiceAreKeptAsThePluginTakesThem)
{
    auto text = xmlTextOf (editedState ([] (auto& xml) { paramChild (xml, "env_release").setAttribute ("value", 1.0e9); }));
    const juce::String sensitivity ("id=\"env_sens\" value=\"0.5\"");
    // The replace below works on the exact text the writer produces, so this fails first if the
    // attribute order or the number format changes.
    ASSERT_TRUE (text.contains (sensitivity));
    text = text.replace (sensitivity, "id=\"env_sens\" value=\"0.25\" value=\"5.0\"");

    OrvennaAudioProcessor processor;
    restore (processor, blobFromXmlText (text));
    // Of the two value attributes the first, 0.25, is the one taken.
    EXPECT_FLOAT_EQ (valueOf (processor.parameterTree, "env_sens"), 0.25f);
    EXPECT_FLOAT_EQ (valueOf (processor.parameterTree, "env_release"),
                     processor.parameterTree.getParameter ("env_release")->getNormalisableRange().end);

    const auto saved = stateOf (processor);
    EXPECT_TRUE (xmlTextOf (saved).contains ("id=\"env_sens\" value=\"0.25\"/>"));
    restore (processor, saved);
    // A second save after restoring the first saved blob gives identical bytes, so out-of-range
    // and repeated values do not drift from one save to the next.
    EXPECT_EQ (stateOf (processor), saved);
}

struct RejectedCase
{
    // Turned into the test name by the generator at the end of the instantiation, with spaces
    // replaced by underscores.
    const char* label;
    std::function<juce::MemoryBlock()> makeBlob;
};

class RejectedStates : public ::testing::TestWithParam<RejectedCase>
{
};

TEST_P (RejectedStates, ChangeNothing)
{
    OrvennaAudioProcessor processor;
    processor.setCurrentProgram (7);
    setValue (processor.parameterTree, "attack", 11.0f);
    // Setting the name after the program leaves program 0 selected, because "Keep Me" matches no
    // preset; each case must then keep exactly this name, index and set of values.
    processor.setCurrentPresetName ("Keep Me");
    const auto before = readAllValues (processor.parameterTree);

    const auto blob = GetParam().makeBlob();
    // Calls setStateInformation on the raw bytes so even an empty blob, whose data is null with
    // size zero, reaches the reader.
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_EQ (readAllValues (processor.parameterTree), before);
    EXPECT_EQ (processor.getCurrentPresetName(), "Keep Me");
    EXPECT_EQ (processor.getCurrentProgramIndex(), 0);
}

// A full, valid state from a default processor, differing only in its preset name; the rejected
// cases start from it and break one thing.
juce::MemoryBlock validStateWithName (const juce::String& name)
{
    return editedState ([name] (auto& xml) { xml.setAttribute ("currentPresetName", name); });
}

juce::MemoryBlock truncated (juce::MemoryBlock blob, size_t size)
{
    // Shrinking keeps the leading bytes, so the header stays while the length field points past
    // the end.
    blob.setSize (size);
    return blob;
}

juce::MemoryBlock randomBytes (size_t size)
{
    // The fixed seed gives the same bytes on every run, so a failing case repeats.
    std::mt19937 random (1234);
    juce::MemoryBlock blob (size);
    for (size_t i = 0; i < size; ++i)
        blob[i] = static_cast<char> (random());
    return blob;
}

juce::MemoryBlock headerWithLength (juce::uint32 length)
{
    auto blob = validStateWithName ("Other");
    // Overwrites only the second 32-bit word, the length field; swapping on big-endian hosts
    // stores it little-endian like the writer does.
    static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
    return blob;
}

/** A complete state whose last child holds a chain of nested elements. */
juce::MemoryBlock nestedState (int depth)
{
    // Cuts the text just before the root's closing tag and appends depth <N> elements, each inside
    // the last, then closes them and the root. With depth 2 the end reads
    // <N><N></N></N></PARAMETERS>. The tests accept a depth of 31 and reject 32.
    auto text = xmlTextOf (validStateWithName ("Deep")).upToLastOccurrenceOf ("</PARAMETERS>", false, false);
    text << juce::String::repeatedString ("<N>", depth) << juce::String::repeatedString ("</N>", depth) << "</PARAMETERS>";
    return blobFromXmlText (text);
}

/** A complete state with a construct our writer never makes inserted before the first child. */
juce::MemoryBlock stateWithInsert (const juce::String& insert)
{
    const auto text = xmlTextOf (validStateWithName ("Odd"));
    // The space after PARAM makes the search match the first parameter element and not the root's
    // own PARAMETERS tag.
    const auto firstChild = text.indexOf ("<PARAM ");
    return blobFromXmlText (text.substring (0, firstChild) + insert + text.substring (firstChild));
}

INSTANTIATE_TEST_SUITE_P (
    Cases, RejectedStates,
    ::testing::Values (
        RejectedCase { "empty", [] { return juce::MemoryBlock(); } },
        RejectedCase { "eight bytes", [] { return truncated (validStateWithName ("Other"), 8); } },
        RejectedCase { "truncated",
                       []
                       {
                           const auto blob = validStateWithName ("Other");
                           return truncated (blob, blob.getSize() / 2);
                       } },
        RejectedCase { "random bytes", [] { return randomBytes (4096); } },
        RejectedCase { "random bytes after the magic number",
                       []
                       {
                           auto blob = randomBytes (4096);
                           static_cast<juce::uint32*> (blob.getData())[0] = juce::ByteOrder::swapIfBigEndian (0x21324356u);
                           return blob;
                       } },
        RejectedCase { "length of zero", [] { return headerWithLength (0); } },
        RejectedCase { "length with the top bit set", [] { return headerWithLength (0x80000010u); } },
        RejectedCase { "other root", [] { return editedState ([] (auto& xml) { xml.setTagName ("STATE"); }); } },
        RejectedCase { "first parameter missing", []
                       { return editedState ([] (auto& xml) { xml.removeChildElement (&paramChild (xml, "attack"), true); }); } },
        RejectedCase {
            "lane parameter missing",
            [] { return editedState ([] (auto& xml) { xml.removeChildElement (&paramChild (xml, "mot_spb_shape"), true); }); } },
        RejectedCase {
            "last parameter missing",
            [] { return editedState ([] (auto& xml) { xml.removeChildElement (&paramChild (xml, "env_release"), true); }); } },
        RejectedCase { "parameter without value",
                       [] { return editedState ([] (auto& xml) { paramChild (xml, "sustain").removeAttribute ("value"); }); } },
        RejectedCase {
            "parameter ID in other case",
            [] { return editedState ([] (auto& xml) { paramChild (xml, "body_tilt").setAttribute ("id", "Body_Tilt"); }); } },
        RejectedCase { "parameter under another tag",
                       [] { return editedState ([] (auto& xml) { paramChild (xml, "dry_wet").setTagName ("PARAMETER"); }); } },
        RejectedCase { "deeply nested", [] { return nestedState (30000); } },
        RejectedCase { "nested one level too deep", [] { return nestedState (32); } },
        RejectedCase { "larger than any state",
                       [] { return validStateWithName (juce::String::repeatedString ("x", 300 * 1024)); } },
        RejectedCase { "document type with recursive entities",
                       []
                       {
                           // Replaces the quoted name with a reference to entity a, whose
                           // declaration below expands to two references to itself.
                           const auto text = xmlTextOf (validStateWithName ("Other")).replace ("\"Other\"", "\"&a;\"");
                           return blobFromXmlText (text.replace ("?>", "?><!DOCTYPE PARAMETERS [<!ENTITY a \"&a;&a;\">]>"));
                       } },
        RejectedCase { "comment", [] { return stateWithInsert ("<!-- note -->"); } },
        RejectedCase { "text content", [] { return stateWithInsert ("loose text"); } },
        RejectedCase { "unknown entity", [] { return stateWithInsert ("<X a=\"&unknown;\"/>"); } }),
    [] (const auto& testCase) { return juce::String (testCase.param.label).replaceCharacter (' ', '_').toStdString(); });

// Sessions saved before the trigger and motion-sync parameters existed lack them: they load, and
// those parameters return to their defaults (today's sound) whatever the instance had.
TEST (ProcessorState, StateWithoutTheAddedParametersLoadsThemAtTheirDefaults)
{
    const auto oldState = editedState (
        [] (auto& xml)
        {
            paramChild (xml, "attack").setAttribute ("value", 4.0);
            // These three are the only parameters removed here, and the state still loads;
            // removing attack, mot_spb_shape or env_release instead is in the rejected table.
            for (const auto* id : { "trig_mode", "trig_sens", "mot_sync" })
                xml.removeChildElement (&paramChild (xml, id), true);
        });

    OrvennaAudioProcessor processor;
    // Moving the three away from their defaults first shows the restore resets them, rather than
    // leaving whatever the instance had.
    setValue (processor.parameterTree, "trig_mode", 1.0f);
    setValue (processor.parameterTree, "trig_sens", 0.9f);
    setValue (processor.parameterTree, "mot_sync", 1.0f);
    restore (processor, oldState);

    EXPECT_EQ (processor.parameterTree.getRawParameterValue ("attack")->load(), 4.0f);
    EXPECT_EQ (processor.parameterTree.getRawParameterValue ("trig_mode")->load(), 0.0f);
    EXPECT_EQ (processor.parameterTree.getRawParameterValue ("trig_sens")->load(), 0.5f);
    EXPECT_EQ (processor.parameterTree.getRawParameterValue ("mot_sync")->load(), 0.0f);
    // The snapshot checks that the restored defaults also reach the values the processor reads
    // from the tree.
    const auto snapshot = processor.takeParameterSnapshot();
    EXPECT_EQ (snapshot.triggerMode, 0);
    EXPECT_EQ (snapshot.motionSync, 0);
}

TEST (ProcessorState, NestingWithinTheLimitIsAccepted)
{
    OrvennaAudioProcessor processor;
    restore (processor, nestedState (31));
    EXPECT_EQ (processor.getCurrentPresetName(), "Deep");
}

TEST (ProcessorPrograms, AreTheNineFactoryPresets)
{
    OrvennaAudioProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), 9);

    for (int index = 0; index < 9; ++index)
        EXPECT_EQ (processor.getProgramName (index), presets::getFactoryPresetName (*presets::getFactoryPreset (index)));

    // Indices outside 0 to 8 give an empty name rather than failing.
    EXPECT_EQ (processor.getProgramName (9), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
}

TEST (ProcessorPrograms, SwitchingAppliesThePresetAndFollowsItsName)
{
    OrvennaAudioProcessor processor;
    processor.setCurrentProgram (3);

    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_EQ (processor.getCurrentPresetName(), "Soft Lift");
    EXPECT_FLOAT_EQ (valueOf (processor.parameterTree, "syn_air_freq"), 6200.0f);

    OrvennaAudioProcessor reference;
    ASSERT_TRUE (presets::applyFactoryPreset (reference.parameterTree, 3));
    // A reference processor given the same preset directly must end with identical values, so
    // switching programs applies exactly that preset and nothing else.
    EXPECT_EQ (readAllValues (processor.parameterTree), readAllValues (reference.parameterTree));
}

TEST (ProcessorPrograms, OutOfRangeIndicesAndRenamesChangeNothing)
{
    OrvennaAudioProcessor processor;
    processor.setCurrentProgram (5);
    const auto before = readAllValues (processor.parameterTree);

    processor.setCurrentProgram (9);
    processor.setCurrentProgram (-1);
    // Renaming a factory program has no effect: its name and the current preset name stay "FM
    // Knock".
    processor.changeProgramName (5, "Renamed");

    EXPECT_EQ (readAllValues (processor.parameterTree), before);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (processor.getCurrentPresetName(), "FM Knock");
    EXPECT_EQ (processor.getProgramName (5), "FM Knock");
}

struct NameCase
{
    const char* given;
    const char* stored;
    int program;
};

class PresetNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P (PresetNames, AreTrimmedAndMatchedToAProgram)
{
    OrvennaAudioProcessor processor;
    // Starting at program 8 means a name that matches no preset visibly moves the index to 0.
    processor.setCurrentProgram (8);

    processor.setCurrentPresetName (GetParam().given);

    EXPECT_EQ (processor.getCurrentPresetName(), GetParam().stored);
    EXPECT_EQ (processor.getCurrentProgramIndex(), GetParam().program);
}

// The cases show that names are trimmed before matching, that matching is case-sensitive ("fm
// knock" is kept as given but selects program 0), and that a blank or whitespace-only name becomes
// "Untitled".
INSTANTIATE_TEST_SUITE_P (Cases, PresetNames,
                          ::testing::Values (NameCase { "FM Knock", "FM Knock", 5 }, NameCase { "  Snap Gate\t", "Snap Gate", 2 },
                                             NameCase { "fm knock", "fm knock", 0 }, NameCase { "My Own", "My Own", 0 },
                                             NameCase { "", "Untitled", 0 }, NameCase { " \n ", "Untitled", 0 }));

TEST (ProcessorPresetName, IsNeverSeenHalfWritten)
{
    OrvennaAudioProcessor processor;
    // Forty copies of "first " trimmed give 239 characters; a read that caught this name
    // half-written would contain parts of both strings and fail the check below.
    const juce::String first = juce::String::repeatedString ("first ", 40).trim();
    const juce::String second = "Evolving Texture";
    std::atomic<bool> done { false };

    std::thread writer (
        [&]
        {
            for (int i = 0; i < 20000; ++i)
                processor.setCurrentPresetName (i % 2 == 0 ? first : second);
            done = true;
        });

    int reads = 0;
    while (! done)
    {
        const auto name = processor.getCurrentPresetName();
        // "Init" is allowed because the reader may run before the writer's first call.
        ASSERT_TRUE (name == first || name == second || name == "Init") << name;
        const auto program = processor.getCurrentProgramIndex();
        // Name and index come from two separate calls, so each is checked alone; they may disagree
        // if the writer runs between the two reads.
        ASSERT_TRUE (program == 0 || program == 8) << program;
        ++reads;
    }

    writer.join();
    // With no reads at all the loop would have checked nothing, which is why at least one is
    // required.
    EXPECT_GT (reads, 0);
}

} // namespace
