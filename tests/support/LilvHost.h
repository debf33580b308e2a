#pragma once

// A small offline LV2 host on lilv: it offers what the plug-in requires (URID map and unmap,
// options with sample rate and block lengths, bounded block length), a worker for plug-ins that
// schedule work and, as Ardour does, a way to say that note names changed (midnam#update); it sends
// MIDI and parameter changes as atom sequences and renders blocks of audio.
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class LilvHost
{
public:
    // Loads every bundle in `bundleDir` (a folder holding *.lv2 folders), or with kSystemPath the
    // installed ones (LV2_PATH, else lilv's default folders).
    explicit LilvHost(const std::string& bundleDir);
    static constexpr const char* kSystemPath = "";
    ~LilvHost();

    const LilvPlugin* find(const std::string& uri) const;
    unsigned countParameters(const LilvPlugin* plugin) const; // patch:writable properties

    LV2_URID map(const std::string& uri);
    const char* unmap(LV2_URID urid) const;
    LilvWorld* world() const { return lilvWorld; }
    LV2_URID_Map* uridMap() { return &mapFeatureData; }
    LV2_URID_Unmap* uridUnmap() { return &unmapFeatureData; }
    const LV2_Feature* const* features() const { return featureList.data(); }

    static constexpr int kMaxBlock = 512;
    static constexpr double kSampleRate = 48000.0;

    // The URIDs every block uses, mapped once: a lookup by string each block would weigh in the
    // cost benchmark beside a plug-in that idles.
    struct Urids
    {
        LV2_URID midiEvent, chunk, object, set, urid, floatType, property, value;
    };
    const Urids& urid() const { return blockUrids; }

    class Instance
    {
    public:
        // Throws if the plug-in requires a feature the host lacks, naming it, or does not instantiate.
        Instance(LilvHost& host, const LilvPlugin* plugin);
        ~Instance();
        Instance(const Instance&) = delete; // the plug-in holds pointers into it
        Instance& operator=(const Instance&) = delete;

        struct Event
        {
            int frame;
            std::vector<unsigned char> midi; // or empty for a parameter change
            std::string parameterUri;
            float value = 0.0f;
        };
        // Runs one block with the events and returns the left and right output.
        std::pair<std::vector<float>, std::vector<float>> run(const std::vector<Event>& events, int frames);
        // As run, and returns every audio output port's samples, in port order.
        std::vector<std::vector<float>> runAll(const std::vector<Event>& events, int frames);
        // As runAll, without copying: every audio output port's buffer, in port order, its first
        // `frames` samples written; valid until the next run. For measuring a plug-in's own cost.
        const std::vector<std::vector<float>>& process(const std::vector<Event>& events, int frames);
        // The values the plug-in announced (patch:Set on its output) in the last run, by property URI.
        const std::map<std::string, float>& announced() const { return announcedValues; }
        // Restores a preset of the host's world by its URI; throws if there is none.
        void restorePreset(const std::string& presetUri);

        LilvInstance* lilv() const { return instance; }
        // How often the plug-in said its note names changed (from run()).
        int noteNameUpdates() const { return noteNameUpdateCount; }

    private:
        void readAnnouncements();
        static void noteNamesChanged(void* self);
        static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, std::uint32_t size, const void* data);
        static LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, std::uint32_t size, const void* data);
        static void setPortValue(const char* symbol, void* self, const void* value, std::uint32_t size,
                                 std::uint32_t type);

        LilvHost& host;
        const LilvPlugin* plugin;
        LilvInstance* instance = nullptr;
        std::vector<std::vector<float>> outputs; // one per audio output port, kMaxBlock samples each
        float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
        std::vector<float> controls;                    // by port index: input control ports without a designation
        std::vector<std::uint64_t> inBuffer, outBuffer; // 64-bit aligned atom buffers
        std::map<std::string, float> announcedValues;
        LV2_Atom_Forge forge;
        int atomIn = -1, atomOut = -1;
        LV2_Worker_Schedule schedule;
        LV2_Feature scheduleFeature;
        struct NoteNameUpdate // the midnam#update feature's data
        {
            void* handle;
            void (*update)(void* handle);
        } noteNameUpdate;
        LV2_Feature noteNameUpdateFeature;
        int noteNameUpdateCount = 0;
        std::vector<const LV2_Feature*> featureList; // the host's, the worker's and the note names'
        const LV2_Worker_Interface* worker = nullptr;
        std::vector<std::vector<unsigned char>> workResponses;
    };

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid);

    LilvWorld* lilvWorld = nullptr;
    std::deque<std::string> uris; // URID n is uris[n - 1]; a deque keeps unmapped strings in place
    std::unordered_map<std::string, LV2_URID> urids;
    LV2_URID_Map mapFeatureData;
    LV2_URID_Unmap unmapFeatureData;
    std::vector<LV2_Options_Option> options;
    float sampleRateOption = static_cast<float>(kSampleRate);
    std::int32_t minBlock = 1, maxBlock = kMaxBlock, nominalBlock = kMaxBlock, sequenceSize = 1 << 16;
    LV2_Feature mapFeature, unmapFeature, optionsFeature, boundedFeature;
    std::vector<const LV2_Feature*> featureList;
    Urids blockUrids {};
};
