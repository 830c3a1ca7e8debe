-- A new session with one stereo track holding the plug-in, saved as it is, for the GUI Ardour to open
-- (scripts/ardour-window.sh). Settings come from the environment:
--   THARNLY_ARDOUR_SESSION  a folder for the new session
--   THARNLY_ARDOUR_UID      the plug-in's VST3 uid, as ardour-vst3-scanner printed it
dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "common.lua")

sessionWithPlugin ()
Session:save_state ("", false, false, false, false, false)
marker ("saved")
marker ("done")
