-- Loads one snapshot that pick-programs.lua saved and reads Ardour's values of the plug-in. Settings come from
-- the environment:
--   THARNLY_ARDOUR_SESSION  the session's folder
--   THARNLY_ARDOUR_PROGRAM  the program index the snapshot was saved for
dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "common.lua")

local program = setting ("THARNLY_ARDOUR_PROGRAM")
load_session (setting ("THARNLY_ARDOUR_SESSION"), "program-" .. program)
marker ("loaded")

markValues (program, Session:route_by_name ("Tharnly"):nth_plugin (0))
marker ("done")
