-- The plug-in's parameters as Ardour shows them, and the markers the scripts print. Shared by the headless scripts
-- (through common.lua) and by set-values.lua, which runs inside the GUI Ardour's scripting window.

function marker (...)
    print (table.concat ({ ... }, "\t"))
end

function setting (name)
    local value = os.getenv (name)
    assert (value ~= nil and value ~= "", name .. " is not set")
    return value
end

-- Calls visit (index, label) for each of the plug-in's input parameters, by the index and the name Ardour gives
-- it, until visit returns true; returns that index.
function forEachParameter (processor, visit)
    local plugin = processor:to_insert ():plugin (0)
    for i = 0, plugin:parameter_count () - 1 do
        local port, found = plugin:nth_parameter (i, true)
        if found[2] and plugin:parameter_is_input (port) then
            local _, descriptor = plugin:get_parameter_descriptor (port, ARDOUR.ParameterDescriptor ())
            if visit (i, descriptor[2].label) then
                return i
            end
        end
    end
end

-- Ardour's own value of each of the plug-in's parameters, by the name Ardour shows: normalised (0..1) for a
-- JUCE plug-in. Reading is what writes a value Ardour set and never read back into the plug-in.
function markValues (program, processor)
    forEachParameter (processor, function (i, label)
        local value = ARDOUR.LuaAPI.get_processor_param (processor, i, true)
        marker ("value", program, label, string.format ("%.9f", value))
    end)
end

-- The index Ardour gives the plug-in's parameter that it shows by this name.
function parameterIndex (processor, label)
    local index = forEachParameter (processor, function (_, shown) return shown == label end)
    assert (index ~= nil, "the plug-in has no parameter named " .. label)
    return index
end
