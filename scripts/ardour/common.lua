-- What the Ardour scripts share. Markers are tab-separated lines on stdout, written unbuffered so that a run
-- scripts/ardour.sh kills for hanging still shows where it stopped.
io.stdout:setvbuf ("no")

dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "parameters.lua")

-- A new session (THARNLY_ARDOUR_SESSION) with one stereo track holding the plug-in (THARNLY_ARDOUR_UID, as
-- ardour-vst3-scanner printed it); returns the plug-in's processor.
function sessionWithPlugin ()
    create_session (setting ("THARNLY_ARDOUR_SESSION"), "tharnly", 48000)
    marker ("session")

    local track = Session:new_audio_track (2, 2, nil, 1, "Tharnly", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
    local processor = ARDOUR.LuaAPI.new_plugin (Session, setting ("THARNLY_ARDOUR_UID"), ARDOUR.PluginType.VST3, "")
    assert (not processor:isnil (), "Ardour has no plug-in with the uid " .. setting ("THARNLY_ARDOUR_UID"))
    track:add_processor_by_index (processor, 0, nil, true)
    marker ("inserted")
    return processor
end

-- The Dummy backend needs no sound card; creating or loading a session starts it.
AudioEngine:set_backend ("None (Dummy)", "", "")
marker ("started")
