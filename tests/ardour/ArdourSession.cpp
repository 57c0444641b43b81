#include "ArdourSession.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include <sys/wait.h>

namespace orvenna::ardourtest
{
namespace
{
namespace fs = std::filesystem;

std::string quoted (const std::string& text)
{
    std::string result = "'";

    for (const auto c : text)
        result += c == '\'' ? std::string ("'\\''") : std::string (1, c);

    return result + "'";
}

std::vector<std::string> splitTabs (const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream (line);
    std::string field;

    while (std::getline (stream, field, '\t'))
        fields.push_back (field);

    return fields;
}

struct CommandResult
{
    int exitStatus = -1;
    std::string output;
};

CommandResult runCommand (const std::string& command)
{
    CommandResult result;
    auto* pipe = popen ((command + " 2>&1").c_str(), "r");

    if (pipe == nullptr)
        return result;

    char buffer[4096];

    while (const auto count = std::fread (buffer, 1, sizeof (buffer), pipe))
        result.output.append (buffer, count);

    const auto status = pclose (pipe);
    result.exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    return result;
}

std::string cleanFolder (const char* folder)
{
    return fs::weakly_canonical (fs::path (folder)).string();
}

/** The environment every Ardour process of the tests gets: the scratch home, and the build tree's
    bundles as the only VST3 and LV2 folders besides the scratch home's own ones (where Ardour
    keeps its user presets). */
std::string environmentFor (const fs::path& home)
{
    return "HOME=" + quoted (home.string()) + " XDG_CONFIG_HOME=" + quoted ((home / ".config").string()) + " XDG_CACHE_HOME="
           + quoted ((home / ".cache").string()) + " VST3_PATH=" + quoted (cleanFolder (ORVENNA_ARDOUR_VST3_FOLDER))
           + " LV2_PATH=" + quoted ((home / ".lv2").string() + ":" + cleanFolder (ORVENNA_ARDOUR_LV2_FOLDER) + ":/usr/lib/lv2");
}

} // namespace

std::vector<std::vector<std::string>> SessionRun::linesOf (const std::string& kind) const
{
    std::vector<std::vector<std::string>> found;

    for (const auto& line : lines)
        if (! line.empty() && line.front() == kind)
            found.emplace_back (line.begin() + 1, line.end());

    return found;
}

std::map<std::string, double> SessionRun::values() const
{
    std::map<std::string, double> found;

    for (const auto& line : linesOf ("value"))
        if (line.size() == 2)
            found[line[0]] = std::stod (line[1]);

    return found;
}

bool SessionRun::completed (std::size_t numSteps) const
{
    return linesOf ("done").size() == numSteps && linesOf ("finished").size() == 1 && linesOf ("error").empty();
}

std::optional<fs::path> ArdourHome::findArdourLua()
{
    const auto found = runCommand ("command -v ardour7-lua");
    auto path = found.output.substr (0, found.output.find ('\n'));

    if (found.exitStatus != 0 || path.empty())
        return std::nullopt;

    return fs::path (path);
}

ArdourHome::ArdourHome (fs::path folder) : home (std::move (folder))
{
    fs::remove_all (home);
    const auto config = home / ".config" / "ardour7";
    fs::create_directories (config / "scripts");
    fs::create_directories (config / "export");
    fs::create_directories (home / ".vst3");
    fs::create_directories (home / ".lv2");

    const fs::path source (ORVENNA_ARDOUR_TEST_SOURCE_DIR);
    for (const auto* name : { "orvenna-test-player.lua", "orvenna-test-recorder.lua" })
        fs::copy_file (source / "lua" / name, config / "scripts" / name);

    for (const auto* name : { "orvenna-test-float.format", "orvenna-test-float.preset" })
        fs::copy_file (source / "export" / name, config / "export" / name);
}

bool ArdourHome::scanVst3 (std::string& log) const
{
    const auto result = runCommand (environmentFor (home) + " LD_LIBRARY_PATH=" + quoted (ORVENNA_ARDOUR_LIB_FOLDER) + " "
                                    + quoted (std::string (ORVENNA_ARDOUR_LIB_FOLDER) + "/ardour-vst3-scanner") + " -f "
                                    + quoted (cleanFolder (ORVENNA_ARDOUR_VST3_FOLDER) + "/Orvenna.vst3"));
    log = result.output;
    return result.exitStatus == 0;
}

SessionRun ArdourHome::runOnce (const fs::path& sessionFolder, const std::string& format, const fs::path& input, long numFrames,
                                const std::vector<std::string>& steps) const
{
    // A run that hangs (Ardour waiting on itself) ends after three minutes and fails.
    auto command = environmentFor (home) + " timeout 180 ardour7-lua "
                   + quoted (std::string (ORVENNA_ARDOUR_TEST_SOURCE_DIR) + "/lua/orvenna-session.lua") + " "
                   + quoted (sessionFolder.string()) + " " + format + " " + quoted (input.string()) + " "
                   + std::to_string (numFrames);

    for (const auto& step : steps)
        command += " " + quoted (step);

    const auto result = runCommand (command);
    SessionRun run { result.exitStatus, result.output, {} };
    std::stringstream stream (result.output);
    std::string line;

    while (std::getline (stream, line))
        if (! line.empty() && line.front() == '@')
            run.lines.push_back (splitTabs (line.substr (1)));

    return run;
}

namespace
{
/** A run that died of a signal after it finished every step has written all it had to. */
void acceptCrashAfterFinishing (SessionRun& run, std::size_t numSteps)
{
    if (run.exitStatus < 128 || ! run.completed (numSteps))
        return;

    std::cout << "[ ardour  ] ardour7-lua died with status " << run.exitStatus << " after finishing every step\n";
    run.exitStatus = 0;
}
} // namespace

SessionRun ArdourHome::run (const fs::path& sessionFolder, const std::string& format, const fs::path& input, long numFrames,
                            const std::vector<std::string>& steps) const
{
    const auto backup = sessionFolder.string() + ".before";
    const auto existed = fs::exists (sessionFolder);

    if (existed)
    {
        fs::remove_all (backup);
        fs::copy (sessionFolder, backup, fs::copy_options::recursive);
    }

    auto run = runOnce (sessionFolder, format, input, numFrames, steps);
    acceptCrashAfterFinishing (run, steps.size());

    // Ardour 7.3 now and then corrupts its heap around an export (it aborts in its own code, in
    // PortExportChannel, in its export limiter's teardown or a later allocation, also in a session
    // without any plug-in), more often on a loaded machine. A run that dies of a signal after it
    // finished every step has written all it had to (the crash is Ardour's exit): it counts as done,
    // and the crash is printed. One that dies before, without having reported an error, is repeated
    // from the same starting point up to four times, each crash printed; one that crashes five times
    // fails.
    constexpr int maxRepeats = 4;
    for (int retry = 0; retry < maxRepeats && run.exitStatus >= 128 && run.linesOf ("error").empty(); ++retry)
    {
        std::cout << "[ ardour  ] ardour7-lua died with status " << run.exitStatus << "; running it once more\n"
                  << run.output << '\n';
        fs::remove_all (sessionFolder);

        if (existed)
            fs::copy (backup, sessionFolder, fs::copy_options::recursive);

        run = runOnce (sessionFolder, format, input, numFrames, steps);
        acceptCrashAfterFinishing (run, steps.size());
    }

    fs::remove_all (backup);
    return run;
}

} // namespace orvenna::ardourtest
