-- Runs inside the GUI Ardour's scripting window (Window > Scripting), where scripts/ardour-window.sh types the line
-- that loads it and presses Run: sets Crunch, Output, Machine Drift and Filter Cutoff through Ardour, as
-- own-copy.lua does, and reads nothing back, so Ardour keeps them flagged in its own copy of the values. The
-- window shows what a script prints only on screen: the markers also go to the file THARNLY_ARDOUR_MARKS names.
-- That window's Lua has no dofile and no debug library: the line passes this file's folder,
-- loadfile (".../set-values.lua") (".../").
local folder = ...
assert (loadfile (folder .. "parameters.lua")) ()

local marks = assert (io.open (setting ("THARNLY_ARDOUR_MARKS"), "a"))
function marker (...)
    local line = table.concat ({ ... }, "\t")
    print (line)
    marks:write (line, "\n")
    marks:flush ()
end

local processor = Session:route_by_name ("Tharnly"):nth_plugin (0)
-- Crunch 10, Output +8.4 dB and Machine Drift 90: far from their defaults and from what a program writes; and
-- Filter Cutoff, which no program writes, far from its default.
local set = { ["Crunch"] = 0.1, ["Output"] = 0.9, ["Machine Drift"] = 0.9, ["Filter Cutoff"] = 0.9 }
for label, value in pairs (set) do
    ARDOUR.LuaAPI.set_processor_param (processor, parameterIndex (processor, label), value)
    marker ("set", label, string.format ("%.9f", value))
end
marker ("done")
marks:close ()
