-- Picks each program exactly as Ardour's preset menu does, reads Ardour's values a second later and saves a
-- snapshot of the session ("program-<index>") for each. Settings come from the environment:
--   THARNLY_ARDOUR_SESSION  a folder for the new session
--   THARNLY_ARDOUR_UID      the plug-in's VST3 uid, as ardour-vst3-scanner printed it
--   THARNLY_ARDOUR_PICKS    a file of "<index><tab><name>" lines, in the order to pick them
dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "common.lua")

local processor = sessionWithPlugin ()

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
