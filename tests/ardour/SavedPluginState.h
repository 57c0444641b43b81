#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvenna::ardourtest
{

/** Orvenna's own state (the XML text its processor saves) as Ardour keeps it in a saved session
    "orvenna" with one Orvenna instance: for VST3 inside the preset chunk in the session file, for
    LV2 as the plug-in's state string in the state folder the session file names. */

/** The XML text, or nothing when the session holds no state of the kind Ardour writes. */
std::optional<std::string> readSavedState (const std::filesystem::path& sessionFolder, const std::string& format);

/** Puts the XML text in the place readSavedState reads it from, as if Orvenna had saved it;
    false when that place is not there. */
bool writeSavedState (const std::filesystem::path& sessionFolder, const std::string& format, const std::string& xml);

/** The folder of the LV2 state the session file names, relative to the session folder. */
std::optional<std::filesystem::path> lv2StateFolder (const std::filesystem::path& sessionFolder);

} // namespace orvenna::ardourtest
