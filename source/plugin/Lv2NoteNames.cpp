// Note names for LV2 hosts that read them from an instance (the midnam extension), linked into the
// LV2 module only. The module's descriptor is the framework's with the names added to its extension
// data; the framework's handle stays the handle, since its state interface and editor take it. When
// the pad that chromatic notes play changes, run() asks the host to read them again.
#include "plugin/NoteNames.h"
#include "plugin/PluginEntry.h"
#include "plugin/TumbaloProcessor.h"

#include <lv2/core/lv2.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>

// The framework's descriptor function, renamed by the build (source/plugin/CMakeLists.txt): hosts
// take lv2_descriptor before lv2_lib_descriptor, so the module's own must be ours.
extern "C" const LV2_Descriptor* framework_lv2_descriptor(uint32_t index);

namespace
{
constexpr const char* kMidnamInterface = "http://ardour.org/lv2/midnam#interface";
constexpr const char* kMidnamUpdate = "http://ardour.org/lv2/midnam#update";

// The extension's interface, as the host calls it.
struct MidnamInterface
{
    char* (*midnam)(LV2_Handle instance); // a MIDINameDocument, freed through `free`
    char* (*model)(LV2_Handle instance);  // the document's model name, unique per instance
    void (*free)(char* text);
};

// The host's feature: update(handle) from run() makes it read the names again.
struct MidnamUpdate
{
    void* handle;
    void (*update)(void* handle);
};

// What one instance needs for its names. Found by its handle from any thread without a lock, so run()
// can look; records are reused and only freed with the library.
struct NamedInstance
{
    std::atomic<bool> claimed { false };
    std::atomic<LV2_Handle> handle { nullptr }; // published after the fields below are set
    TumbaloProcessor* processor = nullptr;
    const MidnamUpdate* update = nullptr; // null when the host does not offer it
    int number = 0;                       // makes the model name unique while the library is loaded
    int announcedPad = -1;                // the selected pad the host last read names for; run()'s own
    NamedInstance* next = nullptr;        // set once, before the record joins the list
};

class NamedInstances
{
public:
    ~NamedInstances()
    {
        for (auto* record = head.load(); record != nullptr;)
            delete std::exchange(record, record->next);
    }

    NamedInstance& claim()
    {
        for (auto* record = head.load(std::memory_order_acquire); record != nullptr; record = record->next)
            if (bool unclaimed = false; record->claimed.compare_exchange_strong(unclaimed, true))
                return *record;
        auto* record = new NamedInstance;
        record->claimed = true;
        record->next = head.load(std::memory_order_relaxed);
        while (!head.compare_exchange_weak(record->next, record, std::memory_order_release, std::memory_order_relaxed))
        {
        }
        return *record;
    }

    // Lock-free and without allocation: run() calls it.
    NamedInstance* find(LV2_Handle handle) const
    {
        if (handle == nullptr)
            return nullptr;
        for (auto* record = head.load(std::memory_order_acquire); record != nullptr; record = record->next)
            if (record->handle.load(std::memory_order_acquire) == handle)
                return record;
        return nullptr;
    }

    int nextNumber() { return ++made; }

private:
    std::atomic<NamedInstance*> head { nullptr };
    std::atomic<int> made { 0 };
};

NamedInstances named;

const LV2_Descriptor& framework()
{
    static const LV2_Descriptor& descriptor = *framework_lv2_descriptor(0);
    return descriptor;
}

const MidnamUpdate* updateFeature(const LV2_Feature* const* features)
{
    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp((*feature)->URI, kMidnamUpdate) == 0)
            return static_cast<const MidnamUpdate*>((*feature)->data);
    return nullptr;
}

// A copy the host frees through the interface's `free`.
char* hostCopy(const juce::String& text) { return strdup(text.toRawUTF8()); }

juce::String modelName(const NamedInstance& record) { return JucePlugin_Name " " + juce::String(record.number); }

LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char* bundlePath,
                       const LV2_Feature* const* features)
{
    takeCreatedProcessor(); // one made earlier on this thread belongs to someone else
    const LV2_Handle handle = framework().instantiate(&framework(), sampleRate, bundlePath, features);
    auto* processor = takeCreatedProcessor();
    if (handle == nullptr || processor == nullptr)
        return handle;
    auto& record = named.claim();
    record.processor = processor;
    record.update = updateFeature(features);
    record.number = named.nextNumber();
    record.announcedPad = processor->getPadSelection().current();
    record.handle.store(handle, std::memory_order_release);
    return handle;
}

void run(LV2_Handle handle, uint32_t samples)
{
    framework().run(handle, samples);
    // After the block, so a pad selected by a parameter change within it is announced at once.
    auto* record = named.find(handle);
    if (record == nullptr || record->update == nullptr)
        return;
    const int pad = record->processor->getPadSelection().current();
    if (pad != record->announcedPad)
    {
        record->announcedPad = pad;
        record->update->update(record->update->handle);
    }
}

void cleanup(LV2_Handle handle)
{
    if (auto* record = named.find(handle))
    {
        record->handle.store(nullptr, std::memory_order_release);
        record->processor = nullptr;
        record->update = nullptr;
        record->claimed.store(false, std::memory_order_release);
    }
    framework().cleanup(handle);
}

char* midnam(LV2_Handle handle)
{
    const auto* record = named.find(handle);
    if (record == nullptr)
        return nullptr;
    return hostCopy(notenames::midiNameDocument(modelName(*record), record->processor->getPadSelection().current()));
}

char* model(LV2_Handle handle)
{
    const auto* record = named.find(handle);
    return record != nullptr ? hostCopy(modelName(*record)) : nullptr;
}

void freeText(char* text) { std::free(text); }

const void* extensionData(const char* uri)
{
    static const MidnamInterface interface {
        midnam, model, freeText
    };
    if (std::strcmp(uri, kMidnamInterface) == 0)
        return &interface;
    return framework().extension_data(uri);
}

const LV2_Descriptor* withNoteNames()
{
    static const LV2_Descriptor descriptor = [] {
        LV2_Descriptor copy = framework();
        copy.instantiate = instantiate;
        copy.run = run;
        copy.cleanup = cleanup;
        copy.extension_data = extensionData;
        return copy;
    }();
    return &descriptor;
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index == 0 ? withNoteNames() : nullptr;
}
