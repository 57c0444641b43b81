#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace orvenna::testing
{

using InstanceFactory = std::function<std::unique_ptr<juce::AudioPluginInstance>()>;

/** Hosts create and destroy instances on threads of their own, right after giving them a state or a
    program, while the plug-in's message thread may be running what that call posted. This makes
    `rounds` instances one after another; each round takes one of eight ways: the state or a program,
    given on the host's message thread or on a thread of its own, with or without an audio block,
    and the instance destroyed at once. Every restore starts from
    in-between values the host set (as automation does); where the host reads parameter values
    from the plug-in when a restore returns, they are checked to read back exactly as saved. */
enum class RestoredValues
{
    readWhenTheCallReturns,
    readFromTheNextBlock // the host learns them from the plug-in's next run, not from the restore
};

void createUseAndDestroyInstances (const InstanceFactory& create, int rounds, RestoredValues restoredValues);

} // namespace orvenna::testing
