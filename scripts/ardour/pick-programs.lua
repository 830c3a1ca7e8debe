-- Picks each program exactly as Ardour's preset menu does, reads Ardour's values a second later and saves a
-- snapshot of the session ("program-<index>") for each. Settings come from the environment:
--   THARNLY_ARDOUR_SESSION  a folder for the new session
--   THARNLY_ARDOUR_UID      the plug-in's VST3 uid, as ardour-vst3-scanner printed it
--   THARNLY_ARDOUR_PICKS    a file of "<index><tab><name>" lines, in the order to pick them
dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "common.lua")

create_session (setting ("THARNLY_ARDOUR_SESSION"), "tharnly", 48000)
marker ("session")

local track = Session:new_audio_track (2, 2, nil, 1, "Tharnly", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
local processor = ARDOUR.LuaAPI.new_plugin (Session, setting ("THARNLY_ARDOUR_UID"), ARDOUR.PluginType.VST3, "")
assert (not processor:isnil (), "Ardour has no plug-in with the uid " .. setting ("THARNLY_ARDOUR_UID"))
track:add_processor_by_index (processor, 0, nil, true)
marker ("inserted")

local plugin = processor:to_insert ():plugin (0)
for line in io.lines (setting ("THARNLY_ARDOUR_PICKS")) do
    local index, name = line:match ("^(%d+)\t(.*)$")
    local preset = plugin:preset_by_label (name)
    if preset == nil then
        marker ("unlisted", index)
    else
        marker ("picking", index)
        local loaded = plugin:load_preset (preset)
        marker ("picked", index, tostring (loaded))
        sleep (1)
        markValues (index, processor)
        Session:save_state ("program-" .. index, false, false, false, false, false)
        marker ("saved", index)
    end
end
marker ("done")
