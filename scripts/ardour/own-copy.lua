-- Values set through Ardour and never read since, then a program picked exactly as Ardour's preset menu does.
-- Ardour keeps its own copy of every value and writes a value it set back into the plug-in the next time it reads
-- it, so the program must reach that copy first. Reads Ardour's values a moment after the pick (as its controls, a
-- script or a session save would) and saves a snapshot ("own-copy") for a fresh Ardour to load. Settings come from
-- the environment:
--   THARNLY_ARDOUR_SESSION       a folder for the new session
--   THARNLY_ARDOUR_UID           the plug-in's VST3 uid, as ardour-vst3-scanner printed it
--   THARNLY_ARDOUR_PROGRAM       the index of the program to pick
--   THARNLY_ARDOUR_PROGRAM_NAME  its name, as Ardour's preset menu lists it
dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "common.lua")

local processor = sessionWithPlugin ()

-- Crunch 10, Output +8.4 dB and Machine Drift 90: far from what the program writes.
local set = { ["Crunch"] = 0.1, ["Output"] = 0.9, ["Machine Drift"] = 0.9 }
for label, value in pairs (set) do
    ARDOUR.LuaAPI.set_processor_param (processor, parameterIndex (processor, label), value)
    marker ("set", label, string.format ("%.9f", value))
end
-- Ardour's next cycles take them to the plug-in; nothing reads them.
sleep (1)

local program = setting ("THARNLY_ARDOUR_PROGRAM")
local plugin = processor:to_insert ():plugin (0)
local preset = plugin:preset_by_label (setting ("THARNLY_ARDOUR_PROGRAM_NAME"))
if preset == nil then
    marker ("unlisted", program)
else
    marker ("picking", program)
    marker ("picked", program, tostring (plugin:load_preset (preset)))
    sleep (1)
    markValues (program, processor)
    Session:save_state ("own-copy", false, false, false, false, false)
    marker ("saved", program)
end
marker ("done")
