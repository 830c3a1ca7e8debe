-- What the Ardour scripts share. Markers are tab-separated lines on stdout, written unbuffered so that a run
-- scripts/ardour.sh kills for hanging still shows where it stopped.
io.stdout:setvbuf ("no")

function marker (...)
    print (table.concat ({ ... }, "\t"))
end

function setting (name)
    local value = os.getenv (name)
    assert (value ~= nil and value ~= "", name .. " is not set")
    return value
end

-- Ardour's own value of each of the plug-in's parameters, by the name Ardour shows: normalised (0..1) for a
-- JUCE plug-in.
function markValues (program, processor)
    local plugin = processor:to_insert ():plugin (0)
    for i = 0, plugin:parameter_count () - 1 do
        local port, found = plugin:nth_parameter (i, true)
        if found[2] and plugin:parameter_is_input (port) then
            local _, descriptor = plugin:get_parameter_descriptor (port, ARDOUR.ParameterDescriptor ())
            local value = ARDOUR.LuaAPI.get_processor_param (processor, i, true)
            marker ("value", program, descriptor[2].label, string.format ("%.9f", value))
        end
    end
end

-- The Dummy backend needs no sound card; creating or loading a session starts it.
AudioEngine:set_backend ("None (Dummy)", "", "")
marker ("started")
