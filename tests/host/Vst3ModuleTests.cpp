/*
 * Loads the built VST3 binary directly and checks its exported entry points and the bundle's
 * folder layout.
 */
#include "PluginHostSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
TEST (Vst3Module, ExportsTheLinuxEntryPoints)
{
    // RTLD_NOW resolves every symbol at load, so an unresolved reference fails here rather than
    // later.
    auto* module = dlopen (ORVENNA_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();

    for (const auto* symbol : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (dlsym (module, symbol), nullptr) << symbol;

    dlclose (module);
}

TEST (Vst3Module, IsABundleNamedAfterTheProduct)
{
    const auto bundle = orvenna::testing::vst3BundleFolder();
    EXPECT_EQ (bundle.getFileName(), "Orvenna.vst3");
    EXPECT_TRUE (bundle.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile ("Orvenna.so").existsAsFile());
}
} // namespace
