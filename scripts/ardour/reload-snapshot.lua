-- Loads one snapshot that pick-programs.lua saved and reads Ardour's values of the plug-in. Settings come from
-- the environment:
--   THARNLY_ARDOUR_SESSION  the session's folder
--   THARNLY_ARDOUR_PROGRAM  the program index the snapshot was saved for
--   THARNLY_ARDOUR_SNAPSHOT the snapshot's name ("program-<index>" when not set)
dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "common.lua")

local program = setting ("THARNLY_ARDOUR_PROGRAM")
local snapshot = os.getenv ("THARNLY_ARDOUR_SNAPSHOT")
if snapshot == nil or snapshot == "" then
    snapshot = "program-" .. program
end
load_session (setting ("THARNLY_ARDOUR_SESSION"), snapshot)
marker ("loaded")

markValues (program, Session:route_by_name ("Tharnly"):nth_plugin (0))
marker ("done")
