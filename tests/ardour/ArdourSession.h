#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvenna::ardourtest
{

/** What one run of ardour7-lua with the session script reported. */
struct SessionRun
{
    int exitStatus = -1;
    std::string output;                          // everything it printed
    std::vector<std::vector<std::string>> lines; // the "@" lines, split at tabs, without the "@"

    /** Every reported line of the kind, without the kind. */
    std::vector<std::vector<std::string>> linesOf (const std::string& kind) const;

    /** The "value" lines as label -> value. */
    std::map<std::string, double> values() const;

    /** True when every step reported that it was done, and the script its end. */
    bool completed (std::size_t numSteps) const;
};

/** A scratch home folder for Ardour: its own configuration with the test player, the test recorder
    and the export format, its own plug-in cache, and the built plug-ins on Ardour's search paths, so
    that nothing of the user's ~/.config/ardour7 or ~/.vst3 is read or written. */
class ArdourHome
{
public:
    /** Where ardour7-lua is, if Ardour is installed. */
    static std::optional<std::filesystem::path> findArdourLua();

    explicit ArdourHome (std::filesystem::path folder);

    /** Runs Ardour's own VST3 scanner on the built bundle, as its plug-in manager does on a scan. */
    bool scanVst3 (std::string& log) const;

    /** Runs the session script: a session in sessionFolder (created when missing) with Orvenna in
        the format, the player fed from input (raw stereo floats, numFrames long), then the steps. */
    SessionRun run (const std::filesystem::path& sessionFolder, const std::string& format, const std::filesystem::path& input,
                    long numFrames, const std::vector<std::string>& steps) const;

    const std::filesystem::path& folder() const { return home; }

private:
    SessionRun runOnce (const std::filesystem::path& sessionFolder, const std::string& format, const std::filesystem::path& input,
                        long numFrames, const std::vector<std::string>& steps) const;

    std::filesystem::path home;
};

} // namespace orvenna::ardourtest
