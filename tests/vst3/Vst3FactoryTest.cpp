// The built VST3's factory as a host reads it before loading any plug-in class: through the
// module's own entry points, as the format's hosts do.
#include <pluginterfaces/base/ipluginbase.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace
{
const std::string kModule = std::string(TUMBALO_VST3_BUNDLE) + "/Contents/x86_64-linux/Tumbalo Oase.so";
}

TEST(Vst3Factory, NamesTheCompanyAndItsWebsite)
{
    void* module = dlopen(kModule.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using Entry = bool (*)(void*);
    using Exit = bool (*)();
    using Factory = Steinberg::IPluginFactory* (*) ();
    const auto entry = reinterpret_cast<Entry>(dlsym(module, "ModuleEntry"));
    const auto exit = reinterpret_cast<Exit>(dlsym(module, "ModuleExit"));
    const auto factoryOf = reinterpret_cast<Factory>(dlsym(module, "GetPluginFactory"));
    ASSERT_TRUE(entry != nullptr && exit != nullptr && factoryOf != nullptr);
    ASSERT_TRUE(entry(module));

    Steinberg::IPluginFactory* factory = factoryOf();
    ASSERT_NE(factory, nullptr);
    Steinberg::PFactoryInfo info;
    EXPECT_EQ(factory->getFactoryInfo(&info), Steinberg::kResultOk);
    EXPECT_STREQ(info.vendor, "Orvani");
    EXPECT_STREQ(info.url, TUMBALO_WEBSITE);
    factory->release();

    EXPECT_TRUE(exit());
    dlclose(module);
}
