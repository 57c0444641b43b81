/*
 * Draws the footer's status text, colouring it by whether it reports an outcome or a failure.
 * Before drawing, elideMiddle cuts the text to fit the line. It picks how many characters to keep
 * by a binary search over the kept count, measuring each try in the label's font.
 */
#include "editor/StatusLine.h"

#include "ui/Drawing.h"
#include "ui/Palette.h"

namespace ostrevane::orvenna::editor
{
namespace palette = ui::palette;

juce::String elideMiddle (const juce::String& text, const juce::Font& font, float width)
{
    if (ui::textWidth (font, text) <= width)
        return text;

    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    const auto shortened = [&text, &ellipsis] (int kept)
    {
        // The extra character of an odd count goes to the start: keeping 5 gives 3 characters at
        // the start, the ellipsis, then 2 at the end. Keeping 0 leaves only the ellipsis.
        const auto tail = kept / 2;
        return text.substring (0, kept - tail) + ellipsis + text.substring (text.length() - tail);
    };

    // The widest shortening that fits: fewer kept characters never make the text wider.
    auto fits = 0;
    auto tooWide = text.length();
    // `fits` always holds a count that fits, and `tooWide` one that does not. For a text of length
    // 10: kept 5 fits, so fits=5; kept 7 is too wide, so tooWide=7; kept 6 fits, so the loop ends
    // at 6.
    while (tooWide - fits > 1)
    {
        const auto kept = (fits + tooWide) / 2;
        if (ui::textWidth (font, shortened (kept)) <= width)
            fits = kept;
        else
            tooWide = kept;
    }
    return shortened (fits);
}

void StatusLine::showMessage (const juce::String& text)
{
    show (text, false);
}

void StatusLine::showError (const juce::String& text)
{
    show (text, true);
}

void StatusLine::show (const juce::String& text, bool isError)
{
    showingError = isError;
    setColour (juce::Label::textColourId, isError ? palette::warning : palette::textDim);
    setText (text, juce::dontSendNotification);
}

void StatusLine::paint (juce::Graphics& g)
{
    // Replaces the Label's own drawing so that the elided text is what gets drawn. The width is
    // measured inside the label's border.
    const auto area = getBorderSize().subtractedFrom (getLocalBounds());
    const auto textFont = getFont();
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (textFont);
    g.drawText (elideMiddle (getText(), textFont, static_cast<float> (area.getWidth())), area, getJustificationType(), false);
}

} // namespace ostrevane::orvenna::editor
