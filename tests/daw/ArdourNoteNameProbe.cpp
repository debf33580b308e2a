// Preloaded into Ardour's Lua session tool, whose Lua cannot ask for note names: each time Ardour
// files a plug-in's MIDINameDocument under the model the plug-in reported, this asks Ardour's own
// lookup for the name of every note on channel 10 and writes what it answers to the file named by
// TUMBALO_NOTE_NAMES: "model NAME accepted|rejected", then "note NUMBER NAME" per named note.
// It calls into Ardour 7's libraries by their exported names (found with dlsym, so it loads into any
// process the preload reaches) and needs no Ardour headers; the class shapes below are only what
// those calls pass.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
// boost::shared_ptr as the calls return it: two pointers, returned through memory as a class with a
// destructor is. The count is never released: the probe's lookups live as long as Ardour.
template <typename T>
struct Shared
{
    T* object;
    void* count;
    ~Shared() {} // NOLINT: user-provided, so the calls return it as Ardour's code does
};

using DocumentByModel = Shared<void> (*)(const void* manager, std::string model);
using MasterDeviceNames = Shared<void> (*)(void* document, const std::string& model);
using NoteName = std::string (*)(void* device, const std::string& mode, std::uint8_t channel, std::uint16_t bank,
                                 std::uint8_t program, std::uint8_t note);
using UpdateCustomMidnam = bool (*)(void* manager, const std::string& id, const char* midnam);

template <typename Function>
Function symbol(void* scope, const char* name)
{
    return reinterpret_cast<Function>(dlsym(scope, name));
}

constexpr std::uint8_t kDrumChannel = 9; // channel 10, counted from 0 as Ardour counts
const char* const kMode = "Default";     // the plug-in's one custom device mode

void report(const void* manager, const std::string& model, bool accepted)
{
    const char* path = std::getenv("TUMBALO_NOTE_NAMES");
    if (path == nullptr || *path == '\0')
        return;
    std::ofstream out(path, std::ios::app);
    out << "model " << model << (accepted ? " accepted" : " rejected") << '\n';
    const auto documentByModel = symbol<DocumentByModel>(
        RTLD_DEFAULT, "_ZNK4MIDI4Name16MidiPatchManager17document_by_modelENSt7__cxx1112basic_stringIcSt11char_"
                      "traitsIcESaIcEEE");
    const auto masterDeviceNames = symbol<MasterDeviceNames>(
        RTLD_DEFAULT,
        "_ZN4MIDI4Name16MIDINameDocument19master_device_namesERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
    const auto noteName = symbol<NoteName>(
        RTLD_DEFAULT,
        "_ZN4MIDI4Name17MasterDeviceNames9note_nameERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEhthh");
    if (!accepted || documentByModel == nullptr || masterDeviceNames == nullptr || noteName == nullptr)
        return;
    const auto document = documentByModel(manager, model);
    if (document.object == nullptr)
        return;
    const auto device = masterDeviceNames(document.object, model);
    if (device.object == nullptr)
        return;
    for (int note = 0; note < 128; ++note)
    {
        const auto name = noteName(device.object, kMode, kDrumChannel, 0, 0, static_cast<std::uint8_t>(note));
        if (!name.empty())
            out << "note " << note << ' ' << name << '\n';
    }
}
} // namespace

// Ardour's MIDI::Name::MidiPatchManager::update_custom_midnam(std::string const&, char const*),
// which its LV2 host calls with the plug-in's model and document; passed on to Ardour's own.
extern "C" bool
_ZN4MIDI4Name16MidiPatchManager20update_custom_midnamERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPKc(
    void* manager, const std::string& id, const char* midnam)
{
    static const auto ardours = symbol<UpdateCustomMidnam>(
        RTLD_NEXT, "_ZN4MIDI4Name16MidiPatchManager20update_custom_midnamERKNSt7__cxx1112basic_stringIcSt11char_"
                   "traitsIcESaIcEEEPKc");
    if (ardours == nullptr)
        return false;
    const bool accepted = ardours(manager, id, midnam);
    report(manager, id, accepted);
    return accepted;
}
