/*
 * Screens untrusted preset and state text before the framework parsers see it. Both public checks
 * first require the byte limit and well-formed UTF-8, because the character cursors used
 * afterwards step over multi-byte sequences by their lead byte. The JSON check walks the
 * characters once, tracking whether it is inside a string, the bracket depth and each digit run;
 * the XML check is built from skip helpers that each move past one construct and return true, or
 * return false.
 */
#include "presets/InputLimits.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ostrevane::orvenna::presets
{
namespace
{
using Cursor = juce::String::CharPointerType;

bool exceedsSizeLimit (const juce::String& text)
{
    // Counts the bytes of the UTF-8 encoding, not characters: 200000 two-byte characters make
    // 400000 bytes, over the 262144-byte limit.
    return text.getNumBytesAsUTF8() > static_cast<size_t> (maxDocumentBytes);
}

/** The framework copies bytes into a string without checking them, and its cursors (ours below,
    and the parsers') step over a multi-byte sequence by its first byte alone: a sequence cut
    short at the end of the text would take them past its terminating zero. */
bool isValidUtf8 (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    // strlen stops at the first zero byte, which is also where the string's cursors stop, so
    // exactly the bytes they can reach are checked.
    return isWellFormedUtf8 (bytes, std::strlen (bytes));
}

/** How many continuation bytes follow the lead byte, or -1 when it cannot start a character. */
int continuationBytesAfter (unsigned char lead)
{
    // Leads C0 and C1 are refused because any character they start has a shorter form; F5 and
    // above would pass U+10FFFF, and 80 to BF are continuation bytes, never leads.
    if (lead < 0x80)
        return 0;
    if (lead >= 0xc2 && lead <= 0xdf)
        return 1;
    if (lead >= 0xe0 && lead <= 0xef)
        return 2;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 3;
    return -1;
}

bool isSafeToScan (const juce::String& text)
{
    return ! exceedsSizeLimit (text) && isValidUtf8 (text);
}

bool isDecimalDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}
bool isHexDigit (juce::juce_wchar c)
{
    return juce::CharacterFunctions::getHexDigitValue (c) >= 0;
}

//==============================================================================
// The JSON reader gathers a number's integer part in a 64-bit integer and its exponent in a
// 32-bit one, both without an overflow check; a fraction's digits are only ever counted.
constexpr int maxIntegerDigits = 18;
constexpr int maxExponentDigits = 9;

int digitLimitAfter (juce::juce_wchar before, juce::juce_wchar beforeThat)
{
    const auto isExponentMark = [] (juce::juce_wchar c) { return c == 'e' || c == 'E'; };

    // Fraction digits are only counted by the reader, so they get no limit. In 1e-5 the run 5
    // follows '-' with 'e' before it and gets 9; in -12 the '-' has no exponent mark before it, so
    // 12 gets 18.
    if (before == '.')
        return std::numeric_limits<int>::max();

    if (isExponentMark (before) || before == '+' || (before == '-' && isExponentMark (beforeThat)))
        return maxExponentDigits;

    return maxIntegerDigits;
}

//==============================================================================
void skipSpace (Cursor& p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
}

/** Moves past the literal when the text continues with it; never moves past the end. */
bool skipLiteral (Cursor& p, const char* literal)
{
    auto q = p;

    for (; *literal != 0; ++literal, ++q)
        if (*q != static_cast<juce::juce_wchar> (static_cast<unsigned char> (*literal)))
            return false;

    p = q;
    return true;
}

bool skipUntilAfter (Cursor& p, const char* literal)
{
    while (! skipLiteral (p, literal))
    {
        if (p.isEmpty())
            return false;

        ++p;
    }

    return true;
}

bool isNameCharacter (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDecimalDigit (c) || c == '_' || c == ':' || c == '.' || c == '-';
}

bool skipName (Cursor& p)
{
    if (! isNameCharacter (*p))
        return false;

    while (isNameCharacter (*p))
        ++p;

    return true;
}

template <typename IsDigit>
bool skipDigits (Cursor& p, int maxDigits, IsDigit isDigit)
{
    int count = 0;

    for (; isDigit (*p); ++p)
        if (++count > maxDigits)
            return false;

    return count > 0;
}

bool skipEntity (Cursor& p)
{
    for (const auto* named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        if (skipLiteral (p, named))
            return true;

    // Tried before "&#", which is its prefix and would otherwise meet the x as a failed decimal
    // digit. At least one and at most 6 hex or 7 decimal digits, then a semicolon, so &#; and &#x;
    // fail.
    if (skipLiteral (p, "&#x"))
        return skipDigits (p, 6, isHexDigit) && skipLiteral (p, ";");

    if (skipLiteral (p, "&#"))
        return skipDigits (p, 7, isDecimalDigit) && skipLiteral (p, ";");

    return false;
}

bool skipQuotedValue (Cursor& p)
{
    const auto quote = *p;

    if (quote != '"' && quote != '\'')
        return false;

    for (++p;;)
    {
        const auto c = *p;

        if (c == quote)
        {
            ++p;
            return true;
        }

        if (c == 0 || c == '<')
            return false;

        if (c == '&')
        {
            if (! skipEntity (p))
                return false;
        }
        else
        {
            ++p;
        }
    }
}

bool skipAttributes (Cursor& p)
{
    for (;;)
    {
        skipSpace (p);

        if (! isNameCharacter (*p))
            return true;

        skipName (p);
        skipSpace (p);

        if (! skipLiteral (p, "="))
            return false;

        skipSpace (p);

        if (! skipQuotedValue (p))
            return false;
    }
}
} // namespace

bool isWellFormedUtf8 (const char* bytes, size_t size)
{
    const auto* data = reinterpret_cast<const unsigned char*> (bytes);
    for (size_t i = 0; i < size;)
    {
        const auto lead = data[i++];
        const auto extra = continuationBytesAfter (lead);
        // Checked before any continuation byte is read, so a sequence cut short, such as a lone E2
        // as the last byte, is refused without reading past size.
        if (extra < 0 || size - i < static_cast<size_t> (extra))
            return false;

        // The second byte's range rules out overlong forms (after E0 and F0), surrogate halves
        // (after ED) and code points beyond U+10FFFF (after F4).
        const unsigned char secondLow = lead == 0xe0 ? 0xa0 : (lead == 0xf0 ? 0x90 : 0x80);
        const unsigned char secondHigh = lead == 0xed ? 0x9f : (lead == 0xf4 ? 0x8f : 0xbf);
        // Example: E0 80 80 fails because after E0 the second byte must be at least A0; ED A0 80
        // fails because after ED it must be at most 9F.
        for (int k = 0; k < extra; ++k, ++i)
        {
            const auto low = k == 0 ? secondLow : 0x80;
            const auto high = k == 0 ? secondHigh : 0xbf;
            if (data[i] < low || data[i] > high)
                return false;
        }
    }
    return true;
}

JsonLimitProblem findJsonLimitProblem (const juce::String& text)
{
    if (exceedsSizeLimit (text))
        return JsonLimitProblem::tooLarge;

    if (! isValidUtf8 (text))
        return JsonLimitProblem::notUtf8;

    int depth = 0;
    juce::juce_wchar quote = 0;
    juce::juce_wchar before = 0;
    juce::juce_wchar beforeThat = 0;
    int digits = 0;
    int digitLimit = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // Inside a string a backslash skips the next character, so an escaped quote does not end
        // it; single quotes open strings here too.
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && ! p.isEmpty())
                ++p;

            continue;
        }

        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            depth = std::max (0, depth - 1);

        if (depth > maxNestingDepth)
            return JsonLimitProblem::nestedTooDeep;

        // A run starts at a digit whose previous character is not a digit, and its limit is chosen
        // at that point from the one or two characters before it.
        if (isDecimalDigit (c))
        {
            if (! isDecimalDigit (before))
            {
                digits = 0;
                digitLimit = digitLimitAfter (before, beforeThat);
            }

            if (++digits > digitLimit)
                return JsonLimitProblem::numberTooLong;
        }

        beforeThat = before;
        before = c;
    }

    return JsonLimitProblem::none;
}

bool isJsonWithinLimits (const juce::String& text)
{
    return findJsonLimitProblem (text) == JsonLimitProblem::none;
}

bool isXmlWithinLimits (const juce::String& text)
{
    if (! isSafeToScan (text))
        return false;

    auto p = text.getCharPointer();
    skipSpace (p);

    // An optional declaration is skipped whole up to its closing "?>"; an unclosed one refuses the
    // text.
    if (skipLiteral (p, "<?") && ! skipUntilAfter (p, "?>"))
        return false;

    skipSpace (p);
    int depth = 0;

    // Each pass consumes one opening, closing or self-closing tag, and the loop stops when depth
    // returns to zero. For <a x="1"><b/></a> depth goes 1, stays 1, then 0; a root written as <a/>
    // ends it after one pass.
    do
    {
        if (depth > 0 && skipLiteral (p, "</"))
        {
            if (! skipName (p))
                return false;

            skipSpace (p);

            if (! skipLiteral (p, ">"))
                return false;

            --depth;
        }
        else
        {
            if (! skipLiteral (p, "<") || ! skipName (p) || ! skipAttributes (p))
                return false;

            if (skipLiteral (p, ">"))
            {
                if (++depth > maxNestingDepth)
                    return false;
            }
            else if (! skipLiteral (p, "/>"))
            {
                return false;
            }
        }

        skipSpace (p);
    } while (depth > 0);

    return p.isEmpty();
}

} // namespace ostrevane::orvenna::presets
