#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostrevane::orvenna::editor
{

/** The text with its middle replaced by an ellipsis, keeping as much of its start and its end as
    fits the width in the font (a path keeps its beginning and its file name). Unchanged when the
    whole text fits. */
juce::String elideMiddle (const juce::String& text, const juce::Font& font, float width);

/** The footer's one-line status text. Outcomes show in the dim text colour, failures and refusals
    in the warning colour; a text too long for the line loses its middle instead of running on. */
class StatusLine : public juce::Label
{
public:
    void showMessage (const juce::String& text);
    void showError (const juce::String& text);
    bool isShowingError() const { return showingError; }

    void paint (juce::Graphics& g) override;

private:
    void show (const juce::String& text, bool isError);

    bool showingError = false;
};

} // namespace ostrevane::orvenna::editor
