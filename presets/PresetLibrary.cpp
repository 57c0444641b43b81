#include "presets/PresetLibrary.h"

#include "presets/FactoryPresets.h"
#include "presets/InputLimits.h"

#include <algorithm>

namespace ostrevane::orvenna::presets
{
namespace
{
const char* const presetExtension = ".orvenna";

juce::File getPluginDataDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Ostrevane")
        .getChildFile ("Orvenna");
}

/** A file of this name directly inside the folder. The framework's child look-up would read a
    name starting with "~" as a home folder and one starting with ".." as the parent, and a preset
    name may start with either. */
juce::File fileInside (const juce::File& directory, const juce::String& fileName)
{
    return juce::File (directory.getFullPathName() + juce::File::getSeparatorString() + fileName);
}

/** The stem, or "Untitled" when nothing is left, with the extension. */
juce::String presetFileName (const juce::String& presetName)
{
    const auto stem = presetFileStem (presetName);
    return (stem.isEmpty() ? juce::String ("Untitled") : stem) + presetExtension;
}

/** Writes the text as UTF-8 with "\r\n" line ends into a hidden sibling first and only then
    moves it over the target, so the target is never half-written and a failure leaves it as it
    was. The framework's replaceWithText would move the sibling into place even when writing it
    failed, and its file stream reports a short write (a full disk, a size limit) only through
    the size of what landed on disk, so that size is checked. The sibling's extension keeps a
    leftover from a crash out of the preset list. */
bool replaceFileText (const juce::File& target, const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    bytes.writeText (text, false, false, "\r\n");

    const auto sibling = fileInside (target.getParentDirectory(),
                                     "." + target.getFileName() + "."
                                         + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + ".tmp");
    const juce::TemporaryFile temporary (target, sibling);

    {
        juce::FileOutputStream output (temporary.getFile());

        if (output.failedToOpen())
            return false;

        output.write (bytes.getData(), bytes.getDataSize());
        output.flush();

        if (output.getStatus().failed())
            return false;
    }

    return temporary.getFile().getSize() == static_cast<juce::int64> (bytes.getDataSize())
           && temporary.overwriteTargetFileWithTemporary();
}

/** The file's text, or nothing when it cannot be opened or is larger than any document we accept
    (such a file would be refused anyway, so it is never read whole). */
juce::String readDocumentText (const juce::File& file)
{
    juce::FileInputStream input (file);

    if (! input.openedOk())
        return {};

    juce::MemoryOutputStream bytes;
    bytes.writeFromInputStream (input, maxDocumentBytes + 1);

    if (bytes.getDataSize() > static_cast<size_t> (maxDocumentBytes))
        return {};

    return bytes.toString();
}

bool comesBefore (const PresetEntry& a, const PresetEntry& b)
{
    if (const auto byName = a.name.compareIgnoreCase (b.name); byName != 0)
        return byName < 0;

    if (a.isFactory != b.isFactory)
        return a.isFactory;

    return a.file.getFullPathName().compareIgnoreCase (b.file.getFullPathName()) < 0;
}

void sortPresetEntries (std::vector<PresetEntry>& entries)
{
    std::sort (entries.begin(), entries.end(), comesBefore);
}

std::vector<PresetEntry> factoryPresetEntries()
{
    std::vector<PresetEntry> entries;

    for (int index = 0; index < getNumFactoryPresets(); ++index)
        entries.push_back ({ getFactoryPresetName (*getFactoryPreset (index)), juce::File(), true, index });

    sortPresetEntries (entries);
    return entries;
}
} // namespace

juce::String presetFileStem (const juce::String& presetName)
{
    return presetName.removeCharacters ("\"*/:<>?\\|").trim();
}

juce::File presetFileFor (const juce::File& directory, const juce::String& presetName)
{
    return fileInside (directory, presetFileName (presetName));
}

juce::File getPresetDirectory()
{
    return getPluginDataDirectory().getChildFile ("Presets");
}

std::vector<PresetEntry> listUserPresets (const juce::File& directory)
{
    std::vector<PresetEntry> entries;

    for (const auto& file : directory.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetExtension))
        entries.push_back ({ readPresetDisplayName (file), file, false, -1 });

    sortPresetEntries (entries);
    return entries;
}

std::vector<PresetEntry> listPresets (const juce::File& directory)
{
    auto entries = listUserPresets (directory);
    const auto factoryEntries = factoryPresetEntries();
    entries.insert (entries.end(), factoryEntries.begin(), factoryEntries.end());
    return entries;
}

std::optional<PresetEntry> findPreset (const juce::File& directory, const juce::String& name)
{
    const auto wanted = name.trim();

    const auto entries = listPresets (directory);

    for (const auto& entry : entries)
        if (entry.name.equalsIgnoreCase (wanted))
            return entry;

    // A user preset is also found by its file's name, which may differ from the name it shows.
    for (const auto& entry : entries)
        if (! entry.isFactory && entry.file.getFileNameWithoutExtension().equalsIgnoreCase (wanted))
            return entry;

    return std::nullopt;
}

juce::String readPresetDisplayName (const juce::File& file)
{
    const auto text = readDocumentText (file);
    const auto document = isJsonWithinLimits (text) ? juce::JSON::parse (text) : juce::var();

    if (const auto& name = document["name"]; name.isString())
        if (const auto trimmed = name.toString().trim(); trimmed.isNotEmpty())
            return trimmed;

    return file.getFileNameWithoutExtension();
}

PresetLoadResult loadPresetFromFile (juce::AudioProcessorValueTreeState& tree, const juce::File& file)
{
    if (! file.existsAsFile())
        return { false, {}, "Preset file does not exist: " + file.getFullPathName() };

    return applyPresetJson (tree, readDocumentText (file));
}

PresetSaveResult savePresetToDirectory (juce::AudioProcessorValueTreeState& tree, const juce::String& name,
                                        const juce::File& directory)
{
    if (directory.createDirectory().failed())
        return { false, {}, "Could not create preset directory: " + directory.getFullPathName() };

    return savePresetToFile (tree, name, presetFileFor (directory, name));
}

PresetSaveResult savePresetToFile (juce::AudioProcessorValueTreeState& tree, const juce::String& name, const juce::File& file)
{
    if (! replaceFileText (file, presetToJson (tree, name)))
        return { false, file, "Could not write preset file: " + file.getFullPathName() };

    return { true, file, {} };
}

bool writeLastPresetRecord (const juce::String& name)
{
    const auto directory = getPluginDataDirectory();

    if (directory.createDirectory().failed())
        return false;

    auto* record = new juce::DynamicObject();
    const juce::var document (record);
    record->setProperty ("name", name);
    return replaceFileText (fileInside (directory, "last_preset.json"), juce::JSON::toString (document, true, 15));
}

} // namespace ostrevane::orvenna::presets
