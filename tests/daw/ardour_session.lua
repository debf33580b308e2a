-- Builds an Ardour session headless: one MIDI track with the plug-in, its outputs on the master
-- bus, a region playing a Standard MIDI File from the start, and the session range around it.
-- Prints what Ardour sees of the plug-in: "parameters N" and "preset NAME" for each of the
-- preset names asked about that Ardour offers.
-- Usage: ardour7-lua ardour_session.lua DIR NAME FORMAT(lv2|vst3) PLUGIN MIDIFILE BEATS SAMPLES [PRESET...]
local dir, name, format, plugin, midiFile = arg[1], arg[2], arg[3], arg[4], arg[5]
local beats, samples = tonumber(arg[6]), tonumber(arg[7])

local function readAll(path)
    local f = assert(io.open(path, "rb"))
    local content = f:read("a")
    f:close()
    return content
end

local function writeAll(path, content)
    local f = assert(io.open(path, "wb"))
    f:write(content)
    f:close()
end

assert(create_session(dir, name, 48000), "no session")
local pluginType = format == "lv2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
local info = ARDOUR.LuaAPI.new_plugin_info(plugin, pluginType)
assert(not info:isnil(), "Ardour does not know the plug-in " .. plugin)

local midi = ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1)
-- The track has as many outputs as the plug-in, without strict I/O: with it, Ardour 7.3 now and
-- then corrupts its own heap around the Multi edition's 26 outputs, and the export aborts at its end
-- (about one run in six, on two outputs or on 26; none in 56 runs without).
local outputs = ARDOUR.ChanCount(ARDOUR.DataType("audio"), info.n_outputs:n_audio())
local tracks = Session:new_midi_track(midi, outputs, false, info, nil, nil, 1, "Drums",
                                      ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = assert(tracks:front(), "no track")
assert(not track:nth_plugin(0):isnil(), "the plug-in is not on the track")
local instance = track:nth_plugin(0):to_insert():plugin(0)
for i = 8, #arg do
    if instance:preset_by_label(arg[i]) then
        print("preset " .. arg[i])
    end
end
if format == "vst3" then
    print("parameters " .. instance:parameter_count())
end

-- The plug-in's main pair on the master bus as the plug-in gives it, without a panner between
-- them. On the dummy backend the outputs are sometimes left unconnected: connect them by name.
track:panner_shell():set_bypassed(true)
for i = 0, 1 do
    local port = track:output():audio(i)
    local masterPort = Session:master_out():input():audio(i)
    port:disconnect_all()
    assert(port:connect(masterPort:name()) == 0, "cannot connect " .. port:name())
end

local sessionEnd = Temporal.timepos_t(samples):str()
Session:save_state("", false, false, false, false, false)
close_session()

-- Ardour's Lua cannot make a MIDI region: the file goes into the session's MIDI folder and the
-- source and region into the saved state, which Ardour then loads as its own.
local base = dir:match("([^/]+)/*$")
local midiName = "drums.mid"
writeAll(dir .. "/interchange/" .. base .. "/midifiles/" .. midiName, readAll(midiFile))

local statePath = dir .. "/" .. name .. ".ardour"
local state = readAll(statePath)
if format == "lv2" then
    local count = 0
    for _ in state:gmatch('<Controllable name="property%-') do
        count = count + 1
    end
    print("parameters " .. count)
end
local ticks = math.floor(beats * Temporal.ticks_per_beat + 0.5)
local source = '<Source name="' .. midiName .. '" take-id="" type="midi" flags="" id="900001" '
    .. 'natural-position="b0" origin="interchange/' .. base .. '/midifiles/' .. midiName .. '"/>'
local region = '<Region name="drums" muted="0" opaque="1" locked="0" video-locked="0" automatic="0" '
    .. 'whole-file="1" import="0" external="0" sync-marked="0" left-of-split="0" right-of-split="0" hidden="0" '
    .. 'position-locked="0" valid-transients="0" start="b0" length="b' .. ticks .. '@b0" sync-position="b0" '
    .. 'ancestral-start="b0" ancestral-length="b0@b0" stretch="1" shift="1" layering-index="0" tags="" '
    .. 'contents="0" id="900002" type="midi" first-edit="nothing" source-0="900001" '
    .. 'master-source-0="900001" channels="1"/>'
local range = '<Location id="900003" name="session" start="a0" end="' .. sessionEnd
    .. '" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/>'
local replaced
state, replaced = state:gsub("<Locations/>", "<Locations>" .. range .. "</Locations>", 1)
assert(replaced == 1, "no empty location list in the saved session")
state, replaced = state:gsub("<Sources/>", "<Sources>" .. source .. "</Sources>", 1)
assert(replaced == 1, "no empty source list in the saved session")
state, replaced = state:gsub('(<Playlist [^>]-type="midi"[^>]-)/>', "%1>" .. region .. "</Playlist>", 1)
assert(replaced == 1, "no empty MIDI playlist in the saved session")
writeAll(statePath, state)
print("session " .. statePath)
