/*
 * Checks the two gates that preset text passes before parsing, isJsonWithinLimits and
 * isXmlWithinLimits, against parameterised cases. Each case pairs a label, a text and the expected
 * answer, and one TEST_P per gate compares the gate's result with that flag. Texts come from three
 * sources: the processor's own output, generated nesting, and raw byte strings built by rawBytes
 * so that malformed UTF-8 reaches the gate unchanged. Each label also becomes the gtest case name
 * once its spaces and hyphens are turned into underscores.
 */
#include "plugin/PluginProcessor.h"
#include "presets/InputLimits.h"
#include "presets/PresetDocument.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ostrevane::orvenna::dsp;
using namespace ostrevane::orvenna::plugin;

namespace
{
namespace presets = ostrevane::orvenna::presets;

juce::String repeated (const char* text, int times)
{
    return juce::String::repeatedString (text, times);
}

/** Text holding the bytes as they are, valid UTF-8 or not, as a host's blob or a caller may give. */
juce::String rawBytes (const char* bytes)
{
    return juce::String::fromUTF8 (bytes, static_cast<int> (std::strlen (bytes)));
}

// Writes depth opening brackets and then as many closing ones, so nestedArrays (2) gives "[[]]"
// and the nesting depth equals the argument.
juce::String nestedArrays (int depth)
{
    return repeated ("[", depth) + repeated ("]", depth);
}

// Does the same for XML with an attribute on every level, so the gate has to step over attribute
// text while it counts depth.
juce::String nestedElements (int depth)
{
    return repeated ("<a x='1'>", depth) + repeated ("</a>", depth);
}

// One row of either suite. text is a juce::String so that rows can be built from expressions as
// well as from literals.
struct LimitCase
{
    const char* label;
    juce::String text;
    bool accepted;
};

class JsonLimits : public ::testing::TestWithParam<LimitCase>
{
};

// A true answer means only that the text stays within the limits, not that it is well formed, as
// the unterminated-string row shows.
TEST_P (JsonLimits, RefuseOnlyWhatTheReaderCannotSafelyTake)
{
    EXPECT_EQ (presets::isJsonWithinLimits (GetParam().text), GetParam().accepted);
}

// 32 nested arrays pass and 33 fail. 18 integer digits pass and 19 fail, even with a sign and a
// space before them. Exponents pass at 9 digits and fail at 10, and fraction digits are not
// capped. Quoted brackets and digits are not counted, but a double quote inside single quotes
// hides nothing, so that row reaches depth 41. The size rows add 4 bytes of brackets and quotes,
// so maxDocumentBytes - 4 x's hit the limit exactly.
INSTANTIATE_TEST_SUITE_P (
    Cases, JsonLimits,
    ::testing::Values (
        LimitCase { "a written preset",
                    []
                    {
                        // The writer's output for a fresh processor must clear the gate, which
                        // ties the limits to what real presets contain.
                        OrvennaAudioProcessor p;
                        return presets::presetToJson (p.parameterTree, "Init");
                    }(),
                    true },
        LimitCase { "nesting at the limit", nestedArrays (32), true },
        LimitCase { "nesting beyond the limit", nestedArrays (33), false },
        LimitCase { "brackets inside a string", "{\"name\": \"" + repeated ("[{", 100) + "\"}", true },
        LimitCase { "brackets after an escaped quote", "{\"name\": \"\\\"" + repeated ("[", 100) + "\"}", true },
        LimitCase { "brackets inside a single-quoted string", "['" + repeated ("[", 100) + "']", true },
        LimitCase { "quote inside a single-quoted string", "['\"', " + nestedArrays (40) + "]", false },
        LimitCase { "unterminated string", "{\"a\": \"" + repeated ("[", 100), true },
        LimitCase { "18-digit integer", "[123456789012345678]", true },
        LimitCase { "19-digit integer", "[1234567890123456789]", false },
        LimitCase { "19-digit negative integer", "[- 1234567890123456789]", false },
        LimitCase { "long fraction", "[0." + repeated ("3", 400) + "]", true },
        LimitCase { "9-digit exponent", "[1e-123456789, 2E+123456789, 3e123456789]", true },
        LimitCase { "10-digit exponent", "[1e-1234567890]", false },
        LimitCase { "long digit run inside a string", "{\"a\": \"" + repeated ("9", 100) + "\"}", true },
        LimitCase { "multi-byte characters", rawBytes ("[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"]"), true },
        LimitCase { "multi-byte sequence cut short at the end", rawBytes ("[\"\xf0\x9f"), false },
        LimitCase { "stray continuation byte", rawBytes ("[\"\x80\"]"), false },
        LimitCase { "lead byte followed by plain characters", rawBytes ("[\"caf\xe9\"]"), false },
        LimitCase { "overlong form", rawBytes ("[\"\xe0\x80\xaf\"]"), false },
        LimitCase { "surrogate half", rawBytes ("[\"\xed\xa0\x80\"]"), false },
        LimitCase { "beyond the last code point", rawBytes ("[\"\xf4\x90\x80\x80\"]"), false },
        LimitCase { "exactly the size limit", "[\"" + repeated ("x", presets::maxDocumentBytes - 4) + "\"]", true },
        LimitCase { "one byte over the size limit", "[\"" + repeated ("x", presets::maxDocumentBytes - 3) + "\"]", false }),
    [] (const auto& testCase)
    { return juce::String (testCase.param.label).replaceCharacter (' ', '_').replaceCharacter ('-', '_').toStdString(); });

class XmlLimits : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P (XmlLimits, AcceptOnlyPlainElementTrees)
{
    EXPECT_EQ (presets::isXmlWithinLimits (GetParam().text), GetParam().accepted);
}

// Serialises a fresh processor's state in the default multi-line XML format.
juce::String writtenState()
{
    OrvennaAudioProcessor processor;
    return processor.parameterTree.copyState().createXml()->toString();
}

// In the closing-tags row the outer element plus 32 levels gives depth 33, and the self-closing
// row gives depth 41, because markup inside quoted values is not read as structure. Only a single
// root of elements with quoted attributes passes. The size row has 6 bytes before the x's and 3
// after, so maxDocumentBytes - 8 x's come to one byte over.
INSTANTIATE_TEST_SUITE_P (
    Cases, XmlLimits,
    ::testing::Values (
        LimitCase { "a written state", writtenState(), true },
        LimitCase { "a written state on one line",
                    []
                    {
                        OrvennaAudioProcessor p;
                        // singleLine () drops newlines and indentation, which checks that the gate
                        // does not rely on whitespace between elements.
                        return p.parameterTree.copyState().createXml()->toString (juce::XmlElement::TextFormat().singleLine());
                    }(),
                    true },
        LimitCase { "nesting at the limit", nestedElements (32), true },
        LimitCase { "nesting beyond the limit", nestedElements (33), false },
        LimitCase { "closing tags inside values", "<a v='</a></a>'>" + nestedElements (32) + "</a>", false },
        LimitCase { "self-closing marks inside values", "<r>" + repeated ("<a v=\"/>\">", 40) + repeated ("</a>", 40) + "</r>",
                    false },
        LimitCase { "named and numeric entities", "<a v=\"&amp;&lt;&gt;&quot;&apos;&#10;&#x1F600;\"/>", true },
        LimitCase { "unknown entity", "<a v=\"&b;\"/>", false },
        LimitCase { "entity running past the quote", "<a v=\"&#12\">;\"/>", false },
        LimitCase { "raw less-than in a value", "<a v=\"<b>\"/>", false }, LimitCase { "comment", "<a><!-- c --></a>", false },
        LimitCase { "CDATA", "<a><![CDATA[x]]></a>", false }, LimitCase { "document type", "<!DOCTYPE a><a/>", false },
        LimitCase { "text content", "<a>text</a>", false }, LimitCase { "unquoted value", "<a v=1/>", false },
        LimitCase { "content after the root", "<a/><b/>", false }, LimitCase { "unclosed root", "<a><b/>", false },
        LimitCase { "empty", "", false },
        LimitCase { "multi-byte characters in a value", rawBytes ("<a v=\"\xc3\xa9\xf0\x9f\x98\x80\"/>"), true },
        LimitCase { "multi-byte sequence cut short at the end", rawBytes ("<?\xf0"), false },
        LimitCase { "one byte over the size limit", "<a v=\"" + repeated ("x", presets::maxDocumentBytes - 8) + "\"/>", false }),
    [] (const auto& testCase)
    { return juce::String (testCase.param.label).replaceCharacter (' ', '_').replaceCharacter ('-', '_').toStdString(); });

} // namespace
