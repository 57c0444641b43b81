#pragma once

// A small lilv host that runs any installed LV2 effect, or a bundle named by its folder, on stereo
// blocks. The peer comparison runs every plug-in it measures through this same code, so each one
// pays the same host overhead. Neither lilv's nor the framework's headers here: the framework
// carries its own copies of the LV2 headers, so the host is compiled apart from it.

#include <memory>
#include <string>

namespace orvenna::lv2host
{

/** The plug-ins a lilv world knows: those of one bundle, or every one installed on the system. */
class Lv2World
{
public:
    /** Every installed plug-in. */
    Lv2World();

    /** Only the bundle in this folder (a path ending in '/'), so that an installed copy of the same
        plug-in cannot stand in for it. */
    explicit Lv2World (const std::string& bundleFolder);

    ~Lv2World();
    Lv2World (const Lv2World&) = delete;
    Lv2World& operator= (const Lv2World&) = delete;

    struct State;
    const State& state() const { return *worldState; }

private:
    std::unique_ptr<State> worldState;
};

/** One instance of a stereo LV2 effect. Control ports sit at their defaults; parameters the
    plug-in takes as patch messages are set with setParameter. */
class Lv2Plugin
{
public:
    static constexpr int numChannels = 2;

    Lv2Plugin (const Lv2World& world, const std::string& uri, double sampleRate, int maxBlockSize);
    ~Lv2Plugin();
    Lv2Plugin (const Lv2Plugin&) = delete;
    Lv2Plugin& operator= (const Lv2Plugin&) = delete;

    /** False when the world lacks the plug-in, or it could not be instantiated, or it is not a
        stereo effect. */
    bool isValid() const;

    /** Queues a patch:Set of the parameter with this URI (a value in its own units) for the next block. */
    void setParameter (const std::string& parameterUri, float value);

    /** Processes one block of at most maxBlockSize frames from two input channels into two output
        channels, delivering the queued parameter changes first. */
    void process (const float* const* input, float* const* output, int numFrames);

    struct State;

private:
    std::unique_ptr<State> pluginState;
};

} // namespace orvenna::lv2host
