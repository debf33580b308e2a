/*
 * Loads LV2 plug-ins through lilv and runs them offline, block by block. The host object owns the
 * lilv world, the URI numbering and the shared features; an instance adds its own worker and
 * note-name features, connects the ports and then processes blocks. For each block the events are
 * forged into an atom sequence, the plug-in runs, worker responses are delivered and the plug-in's
 * parameter announcements are read back. Instances use the host's world and maps throughout, so
 * the host must outlive them.
 */
#include "LilvHost.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

LilvHost::LilvHost(const std::string& bundleDir)
{
    lilvWorld = lilv_world_new();
    // Only the given folder, so an installed copy of the plug-in cannot stand in for the built one.
    if (!bundleDir.empty())
    {
        // The search path has to be set before the world is loaded. An empty folder name leaves
        // lilv's usual path in force.
        LilvNode* path = lilv_new_string(lilvWorld, bundleDir.c_str());
        lilv_world_set_option(lilvWorld, LILV_OPTION_LV2_PATH, path);
        lilv_node_free(path);
    }
    lilv_world_load_all(lilvWorld);

    // The features carry the address of this object and of its members, so the host must stay
    // where it was built.
    mapFeatureData = { this, mapUri };
    unmapFeatureData = { this, unmapUri };

    // Stores a pointer to the value, not a copy, so what is passed in must live as long as the
    // options are used.
    auto option = [&](const char* key, const char* type, std::uint32_t size, const void* value) {
        options.push_back({ LV2_OPTIONS_INSTANCE, 0, map(key), size, map(type), value });
    };
    option(LV2_PARAMETERS__sampleRate, LV2_ATOM__Float, sizeof(float), &sampleRateOption);
    option(LV2_BUF_SIZE__minBlockLength, LV2_ATOM__Int, sizeof(std::int32_t), &minBlock);
    option(LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, sizeof(std::int32_t), &maxBlock);
    option(LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, sizeof(std::int32_t), &nominalBlock);
    option(LV2_BUF_SIZE__sequenceSize, LV2_ATOM__Int, sizeof(std::int32_t), &sequenceSize);
    // A zeroed entry ends the list for the plug-in. It must come last and before the array's
    // address is taken below, since a later push could move the array.
    options.push_back({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

    mapFeature = { LV2_URID__map, &mapFeatureData };
    unmapFeature = { LV2_URID__unmap, &unmapFeatureData };
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    featureList = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
    // Filled by position, so the order must match the struct's fields. Mapping these once spares
    // the block code the string lookups.
    blockUrids = { map(LV2_MIDI__MidiEvent), map(LV2_ATOM__Chunk), map(LV2_ATOM__Object),    map(LV2_PATCH__Set),
                   map(LV2_ATOM__URID),      map(LV2_ATOM__Float), map(LV2_PATCH__property), map(LV2_PATCH__value) };
}

LilvHost::~LilvHost() { lilv_world_free(lilvWorld); }

// Numbers URIs from 1 in order of first use, because 0 is reserved in LV2 for no URI. A known URI
// gets its earlier number back.
LV2_URID LilvHost::map(const std::string& uri)
{
    if (const auto known = urids.find(uri); known != urids.end())
        return known->second;
    uris.push_back(uri);
    return urids[uri] = static_cast<LV2_URID>(uris.size());
}

LV2_URID LilvHost::mapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<LilvHost*>(handle)->map(uri);
}

// The reverse of map: number 3 is the entry at index 2. Zero and numbers not handed out give null.
const char* LilvHost::unmap(LV2_URID urid) const
{
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

const char* LilvHost::unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    return static_cast<LilvHost*>(handle)->unmap(urid);
}

// The world owns the plug-in that is returned, so callers must not free it. An unknown URI gives
// null.
const LilvPlugin* LilvHost::find(const std::string& uri) const
{
    LilvNode* node = lilv_new_uri(lilvWorld, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(lilvWorld), node);
    lilv_node_free(node);
    return plugin;
}

// Counts the objects of the plug-in's patch:writable statements; the null object in the query
// matches any value.
unsigned LilvHost::countParameters(const LilvPlugin* plugin) const
{
    LilvNode* writable = lilv_new_uri(lilvWorld, LV2_PATCH__writable);
    LilvNodes* nodes = lilv_world_find_nodes(lilvWorld, lilv_plugin_get_uri(plugin), writable, nullptr);
    const unsigned count = lilv_nodes_size(nodes);
    lilv_nodes_free(nodes);
    lilv_node_free(writable);
    return count;
}

// Prepares a plug-in up to activation, and throws if it needs an unknown feature, won't
// instantiate or has fewer than two audio ports. Controls have a slot for each port, whatever its
// type, so the port index can be used directly.
LilvHost::Instance::Instance(LilvHost& h, const LilvPlugin* p)
    : host(h), plugin(p), controls(lilv_plugin_get_num_ports(p)), inBuffer(1 << 14), outBuffer(1 << 14)
{
    schedule = { this, scheduleWork };
    scheduleFeature = { LV2_WORKER__schedule, &schedule };
    noteNameUpdate = { this, noteNamesChanged };
    noteNameUpdateFeature = { "http://ardour.org/lv2/midnam#update", &noteNameUpdate };
    // Copies the shared features without their closing null, so this instance's own can follow.
    for (const LV2_Feature* const* feature = host.features(); *feature != nullptr; ++feature)
        featureList.push_back(*feature);
    featureList.push_back(&scheduleFeature);
    featureList.push_back(&noteNameUpdateFeature);

    std::string missing;
    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    LILV_FOREACH(nodes, i, required)
    {
        const char* uri = lilv_node_as_uri(lilv_nodes_get(required, i));
        // Compares by URI and gathers the names that are absent, so one error message lists them
        // together.
        if (std::none_of(featureList.begin(), featureList.end(),
                         [&](const LV2_Feature* f) { return std::strcmp(f->URI, uri) == 0; }))
            missing += std::string(missing.empty() ? "" : ", ") + uri;
    }
    lilv_nodes_free(required);
    const std::string name = lilv_node_as_uri(lilv_plugin_get_uri(plugin));
    if (!missing.empty())
        throw std::runtime_error(name + " requires what this host does not offer: " + missing);
    // The closing null is added after the search above, which reads the URI of each entry and
    // would fail on a null one.
    featureList.push_back(nullptr);

    instance = lilv_plugin_instantiate(plugin, kSampleRate, featureList.data());
    if (instance == nullptr)
        throw std::runtime_error(name + " did not instantiate");
    // Null for a plug-in without a worker interface; the block code and the scheduler both test
    // for that.
    worker = static_cast<const LV2_Worker_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_WORKER__interface));
    lv2_atom_forge_init(&forge, host.uridMap());

    LilvWorld* world = host.world();
    LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
    LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
    LilvNode* latencyDesignation = lilv_new_uri(world, LV2_CORE__latency);
    LilvNode* freeWheelingDesignation = lilv_new_uri(world, LV2_CORE__freeWheeling);
    LilvNode* enabledDesignation = lilv_new_uri(world, LV2_CORE_PREFIX "enabled");
    LilvNode* designationPredicate = lilv_new_uri(world, LV2_CORE__designation);
    std::vector<float> defaults(controls.size());
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const int index = static_cast<int>(i);
        if (lilv_port_is_a(plugin, port, audio))
        {
            outputs.emplace_back(kMaxBlock);
            lilv_instance_connect_port(instance, i, outputs.back().data()); // each vector's data stays put
        }
        else if (lilv_port_is_a(plugin, port, atom))
            (lilv_port_is_a(plugin, port, input) ? atomIn : atomOut) = index;
        else if (lilv_port_is_a(plugin, port, control))
        {
            LilvNode* designation = lilv_port_get(plugin, port, designationPredicate);
            float* target = &latency; // the only control output we read, if any
            if (designation != nullptr && lilv_node_equals(designation, freeWheelingDesignation))
                target = &freeWheeling;
            else if (designation != nullptr && lilv_node_equals(designation, enabledDesignation))
                target = &enabled;
            else if (designation == nullptr && lilv_port_is_a(plugin, port, input))
            {
                // lilv reports NaN for a port without a default, and such a port starts at zero.
                controls[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
                target = &controls[i];
            }
            // The plug-in keeps this address, so later changes to the variable reach it without
            // connecting again.
            lilv_instance_connect_port(instance, i, target);
            lilv_node_free(designation);
        }
    }
    for (LilvNode* node : { audio, atom, control, input, latencyDesignation, freeWheelingDesignation,
                            enabledDesignation, designationPredicate })
        lilv_node_free(node);

    if (outputs.size() < 2)
        throw std::runtime_error("the plug-in has no stereo output");
    // The atom buffers stay connected for the life of the instance; each block rewrites their
    // contents in place.
    lilv_instance_connect_port(instance, static_cast<std::uint32_t>(atomIn), inBuffer.data());
    lilv_instance_connect_port(instance, static_cast<std::uint32_t>(atomOut), outBuffer.data());
    lilv_instance_activate(instance);
}

void LilvHost::Instance::noteNamesChanged(void* self) { ++static_cast<Instance*>(self)->noteNameUpdateCount; }

LilvHost::Instance::~Instance()
{
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

// Returns the first two outputs, which the constructor has made sure exist.
std::pair<std::vector<float>, std::vector<float>> LilvHost::Instance::run(const std::vector<Event>& events, int frames)
{
    auto all = runAll(events, frames);
    return { std::move(all[0]), std::move(all[1]) };
}

// Copies the first frames of each output, as the buffers have the length of the largest block. The
// frame count must not exceed that length.
std::vector<std::vector<float>> LilvHost::Instance::runAll(const std::vector<Event>& events, int frames)
{
    std::vector<std::vector<float>> result;
    for (const auto& output : process(events, frames))
        result.emplace_back(output.begin(), output.begin() + frames);
    return result;
}

// Runs one block and returns the instance's own buffers, which the next block overwrites. Events
// are written in the order given and not sorted, so they must already be in frame order.
const std::vector<std::vector<float>>& LilvHost::Instance::process(const std::vector<Event>& events, int frames)
{
    const auto bytes = static_cast<std::uint32_t>(inBuffer.size() * sizeof(std::uint64_t));
    // Starts again at the head of the buffer, dropping the previous block's events.
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(inBuffer.data()), bytes);
    LV2_Atom_Forge_Frame sequenceFrame;
    lv2_atom_forge_sequence_head(&forge, &sequenceFrame, 0);
    const Urids& u = host.urid();
    for (const Event& e : events)
    {
        lv2_atom_forge_frame_time(&forge, e.frame);
        // An event with MIDI bytes is sent as MIDI; one without is sent as a patch:Set message for
        // its parameter.
        if (!e.midi.empty())
        {
            lv2_atom_forge_atom(&forge, static_cast<std::uint32_t>(e.midi.size()), u.midiEvent);
            lv2_atom_forge_write(&forge, e.midi.data(), static_cast<std::uint32_t>(e.midi.size()));
        }
        else
        {
            LV2_Atom_Forge_Frame objectFrame;
            lv2_atom_forge_object(&forge, &objectFrame, 0, u.set);
            lv2_atom_forge_key(&forge, u.property);
            lv2_atom_forge_urid(&forge, host.map(e.parameterUri));
            lv2_atom_forge_key(&forge, u.value);
            lv2_atom_forge_float(&forge, e.value);
            lv2_atom_forge_pop(&forge, &objectFrame);
        }
    }
    // Closes the sequence only after its last event.
    lv2_atom_forge_pop(&forge, &sequenceFrame);

    // The output sequence announces its capacity to the plug-in.
    auto* out = reinterpret_cast<LV2_Atom_Sequence*>(outBuffer.data());
    // Needed before each run, since the plug-in replaces this header with its own. The buffer has
    // 16384 words of 8 bytes, and less the 8-byte header that leaves 131064.
    out->atom.type = u.chunk;
    out->atom.size = static_cast<std::uint32_t>(outBuffer.size() * sizeof(std::uint64_t) - sizeof(LV2_Atom));

    lilv_instance_run(instance, static_cast<std::uint32_t>(frames));
    if (worker != nullptr)
    {
        // Taken out first: a response may schedule more work.
        const auto responses = std::move(workResponses);
        // A vector that has been moved from is not guaranteed to be empty.
        workResponses.clear();
        for (const auto& response : responses)
            worker->work_response(lilv_instance_get_handle(instance), static_cast<std::uint32_t>(response.size()),
                                  response.data());
        // LV2 makes this callback optional, hence the test.
        if (worker->end_run != nullptr)
            worker->end_run(lilv_instance_get_handle(instance));
    }
    readAnnouncements();
    return outputs;
}

// Collects the float parameters that the plug-in set in the latest block. The map is emptied
// first, and if a parameter is announced twice the later value stays.
void LilvHost::Instance::readAnnouncements()
{
    announcedValues.clear();
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(outBuffer.data());
    const Urids& u = host.urid();
    const LV2_URID object = u.object, set = u.set, urid = u.urid, floatType = u.floatType;
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event)
    {
        if (event->body.type != object)
            continue;
        const auto* body = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
        if (body->body.otype != set)
            continue;
        const LV2_Atom *property = nullptr, *value = nullptr;
        lv2_atom_object_get(body, u.property, &property, u.value, &value, 0);
        // The types are checked before the casts below, so an atom of another kind is skipped
        // rather than misread.
        if (property != nullptr && value != nullptr && property->type == urid && value->type == floatType)
            announcedValues[host.unmap(reinterpret_cast<const LV2_Atom_URID*>(property)->body)] =
                reinterpret_cast<const LV2_Atom_Float*>(value)->body;
    }
}

void LilvHost::Instance::restorePreset(const std::string& presetUri)
{
    LilvWorld* world = host.world();
    LilvNode* preset = lilv_new_uri(world, presetUri.c_str());
    lilv_world_load_resource(world, preset); // a preset's state may sit in a file of its own
    LilvState* state = lilv_state_new_from_world(world, host.uridMap(), preset);
    // Freed before the check, so that the throw doesn't leak it.
    lilv_node_free(preset);
    if (state == nullptr)
        throw std::runtime_error("no preset " + presetUri);
    // Port values come back through setPortValue; the features are passed along for the plug-in's
    // own state code.
    lilv_state_restore(state, instance, setPortValue, this, 0, featureList.data());
    lilv_state_free(state);
}

// Offline, the work is done at once; its responses reach the plug-in after the block.
LV2_Worker_Status LilvHost::Instance::scheduleWork(LV2_Worker_Schedule_Handle handle, std::uint32_t size,
                                                   const void* data)
{
    auto* self = static_cast<Instance*>(handle);
    // A request made before the interface has been fetched, or by a plug-in without one, is turned
    // down.
    if (self->worker == nullptr)
        return LV2_WORKER_ERR_UNKNOWN;
    return self->worker->work(lilv_instance_get_handle(self->instance), respond, self, size, data);
}

LV2_Worker_Status LilvHost::Instance::respond(LV2_Worker_Respond_Handle handle, std::uint32_t size, const void* data)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Copies the bytes, because the plug-in may reuse its memory once this call returns.
    static_cast<Instance*>(handle)->workResponses.emplace_back(bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
}

// Called by lilv for each port value in a preset. The value goes into the slot that the port was
// connected to, so the next block sees it. Unknown symbols and types other than float, double and
// 32-bit integer change nothing.
void LilvHost::Instance::setPortValue(const char* symbol, void* self, const void* value, std::uint32_t size,
                                      std::uint32_t type)
{
    auto& instance = *static_cast<Instance*>(self);
    LilvNode* node = lilv_new_string(instance.host.world(), symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(instance.plugin, node);
    lilv_node_free(node);
    if (port == nullptr)
        return;
    float& target = instance.controls[lilv_port_get_index(instance.plugin, port)];
    if (type == instance.host.map(LV2_ATOM__Float) && size == sizeof(float))
        target = *static_cast<const float*>(value);
    else if (type == instance.host.map(LV2_ATOM__Double) && size == sizeof(double))
        target = static_cast<float>(*static_cast<const double*>(value));
    else if (type == instance.host.map(LV2_ATOM__Int) && size == sizeof(std::int32_t))
        target = static_cast<float>(*static_cast<const std::int32_t*>(value));
}
