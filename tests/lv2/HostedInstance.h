#pragma once

#include "lv2/BuiltBundle.h"

#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvenna::lv2test
{

/** Maps URIs to URIDs the way an LV2 host does. */
class UridMap
{
public:
    LV2_URID map (const std::string& uri);
    LV2_URID_Map* feature() { return &mapFeature; }

private:
    static LV2_URID mapCallback (LV2_URID_Map_Handle handle, const char* uri);

    std::unordered_map<std::string, LV2_URID> ids;
    LV2_URID_Map mapFeature { this, mapCallback };
};

/** A minimal lilv host for the built plug-in: it provides the features the plug-in requires,
    connects every port, sends parameter changes as patch:Set messages the way a host's generic
    controls do, and reads back the plug-in's saved state. */
class HostedInstance
{
public:
    static constexpr std::uint32_t blockSize = 256;

    explicit HostedInstance (const BuiltBundle& bundle, double sampleRate = 48000.0);
    ~HostedInstance();
    HostedInstance (const HostedInstance&) = delete;
    HostedInstance& operator= (const HostedInstance&) = delete;

    bool isValid() const { return instance != nullptr; }

    /** Queues a patch:Set of the parameter with this URI for the next run. */
    void setParameter (const std::string& parameterUri, float value);

    /** Runs one block of silence through the plug-in, delivering the queued messages first. */
    void run();

    /** Restores an LV2 preset, as a host does when the user picks it. */
    bool applyPreset (const std::string& presetUri);

    /** The value of one of our parameters, in its own units, from the state the plug-in saves. */
    std::optional<float> savedParameterValue (const std::string& id);

private:
    struct PendingSet
    {
        LV2_URID property;
        float value;
    };

    void connectPorts();
    void writeInputSequence();
    std::string savedStateText();

    const BuiltBundle& bundle;
    UridMap urids;
    std::vector<LV2_Options_Option> options;
    std::int32_t maxBlockLength = static_cast<std::int32_t> (blockSize);
    float sampleRateOption;
    LV2_Feature mapFeature;
    LV2_Feature optionsFeature;
    LV2_Feature boundedBlockFeature;
    std::vector<const LV2_Feature*> features;

    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> audioBuffers;
    std::vector<float> controlValues;
    struct AtomBuffer
    {
        bool isInput = false;
        std::vector<std::uint64_t> words; // 64-bit words keep the atoms aligned
    };
    std::vector<AtomBuffer> atomBuffers;
    std::vector<PendingSet> pending;
    LV2_Atom_Forge forge;
};

} // namespace orvenna::lv2test
