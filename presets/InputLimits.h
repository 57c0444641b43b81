#pragma once

#include <juce_core/juce_core.h>

namespace ostrevane::orvenna::presets
{

/** Preset files and host state blobs come from outside and may hold anything. The framework's
    JSON and XML parsers recurse once per nesting level without a limit of their own, and their
    cost grows faster than linearly with the number of distinct keys or attributes, so text is
    checked against these limits before it reaches them.

    A real preset document is about 2 kB and a real state blob about 3 kB; 256 kB leaves room
    for anything a future version might add while keeping the worst case a parser can be made
    to chew on well below a second. Real documents nest three levels deep (JSON) and two (XML). */
inline constexpr int maxDocumentBytes = 256 * 1024;
inline constexpr int maxNestingDepth = 32;

/** The first limit a JSON text breaks, checked in this order. */
enum class JsonLimitProblem
{
    none,
    tooLarge,      // more than maxDocumentBytes
    notUtf8,       // not valid UTF-8
    nestedTooDeep, // more than maxNestingDepth levels of objects and arrays
    numberTooLong  // a number with more digits than the JSON reader can hold
};

JsonLimitProblem findJsonLimitProblem (const juce::String& text);

/** True when the bytes are well-formed UTF-8: every multi-byte sequence complete, none written
    longer than it needs, no surrogate halves, nothing beyond U+10FFFF. (The framework's own check
    lets a lead byte followed by plain characters through in some versions.) */
bool isWellFormedUtf8 (const char* bytes, size_t size);

/** True when the text is valid UTF-8, small enough, nests no deeper than the limit and holds no number whose
    digits would overflow the framework's JSON number reader. Strings are skipped as the JSON
    reader skips them, so brackets and digits inside them do not count. */
bool isJsonWithinLimits (const juce::String& text);

/** True when the text is valid UTF-8, small enough and is a plain element tree as our state writer makes it:
    an optional declaration, elements with quoted attributes, white space between them, the five
    named entities and numeric character references, nothing after the root, and no more than the
    nesting limit. Comments, CDATA, document type declarations (whose entities the framework
    expands recursively) and text content are refused, because none of them is ever written. */
bool isXmlWithinLimits (const juce::String& text);

} // namespace ostrevane::orvenna::presets
