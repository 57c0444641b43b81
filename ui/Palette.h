#pragma once

#include <juce_graphics/juce_graphics.h>

/** The phosphor screen's colours. Everything the editor and the widgets draw takes its colours
    from here, so the whole window can be re-tinted in one place. */
namespace ostrevane::orvenna::ui::palette
{

inline const juce::Colour background { 0xff0a0808 };
inline const juce::Colour surface { 0xff100d0d };
inline const juce::Colour controlFill { 0xff1b1322 };
inline const juce::Colour controlEdge { 0xff221a25 };
inline const juce::Colour outline { 0xff1e1e32 };
inline const juce::Colour accentPressed { 0xff4a3870 };
inline const juce::Colour accent { 0xff9070c0 };
inline const juce::Colour accentLight { 0xffc0a0e8 };
inline const juce::Colour phosphorBright { 0xffb4ffa0 };
inline const juce::Colour phosphor { 0xff8ce078 };
inline const juce::Colour amber { 0xff9a8060 };
inline const juce::Colour textBright { 0xffc0c0c0 };
inline const juce::Colour textDim { 0xff686068 };
inline const juce::Colour muted { 0xff504750 };
inline const juce::Colour warning { 0xffe0785a }; // failures and refusals, set apart from the amber text

} // namespace ostrevane::orvenna::ui::palette
