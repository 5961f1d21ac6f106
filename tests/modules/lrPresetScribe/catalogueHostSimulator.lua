-- Does with an external-editor preset what the catalogue host does with it.
--
--   lua5.4 catalogueHostSimulator.lua dump <preset>
--       Loads the preset and writes, separated by NUL bytes: id, internalName,
--       title, type, version, externalEditingFormat, the Lua type of
--       externalEditingFormat_dpi and its value, externalEditorFullPath, and the
--       names of every global the preset set, sorted and joined by commas.
--
--   lua5.4 catalogueHostSimulator.lua edit <preset> <photo> <work folder>
--       Loads and checks the preset, copies the photo into the work folder (the
--       host hands the editor a copy, never the original), starts the named
--       editor with the copy's path as its only argument, waits for it and ends
--       with its exit code.
--
-- The preset runs as a text chunk (no precompiled code) in an empty
-- environment: it reaches no library, so a preset can only set values.
-- Exit code 2: the preset does not load or is not an external-editor preset.

local function fail(message)
    io.stderr:write("catalogue host: ", message, "\n")
    os.exit(2)
end

local function loadPreset(path)
    local environment = {}
    local chunk, loadError = loadfile(path, "t", environment)
    if not chunk then
        fail("preset does not load: " .. loadError)
    end
    local ran, runError = pcall(chunk)
    if not ran then
        fail("preset does not run: " .. tostring(runError))
    end
    return environment
end

local function checkedPreset(environment)
    local s = environment.s
    if type(s) ~= "table" or s.type ~= "ExternalEditor" then
        fail("not an external-editor preset")
    end
    for _, key in ipairs({ "id", "internalName", "title" }) do
        if type(s[key]) ~= "string" then
            fail("member " .. key .. " is not a string")
        end
    end
    local value = s.value
    if type(value) ~= "table" or type(value.externalEditingFormat) ~= "string"
        or math.type(value.externalEditingFormat_dpi) ~= "integer"
        or type(value.externalEditorFullPath) ~= "string" then
        fail("the editor's format, resolution or path is missing")
    end
    if value.externalEditorFullPath:find("\0", 1, true) then
        fail("the editor path holds a NUL byte")
    end
    return s
end

local function globalNames(environment)
    local names = {}
    for name in pairs(environment) do
        names[#names + 1] = tostring(name)
    end
    table.sort(names)
    return table.concat(names, ",")
end

local function dump(presetPath)
    local environment = loadPreset(presetPath)
    local s = environment.s or {}
    local value = s.value or {}
    local dpi = value.externalEditingFormat_dpi
    io.write(tostring(s.id), "\0", tostring(s.internalName), "\0", tostring(s.title), "\0",
        tostring(s.type), "\0", tostring(s.version), "\0", tostring(value.externalEditingFormat), "\0",
        tostring(math.type(dpi) or type(dpi)), "\0", tostring(dpi), "\0",
        tostring(value.externalEditorFullPath), "\0", globalNames(environment))
end

local function copyFile(from, to)
    local input = io.open(from, "rb") or fail("cannot read the photo " .. from)
    local bytes = input:read("a")
    input:close()
    local output = io.open(to, "wb") or fail("cannot write the copy " .. to)
    output:write(bytes)
    output:close()
end

-- One word for sh, whatever the bytes: the editor gets exactly one argument.
local function shellWord(text)
    return "'" .. text:gsub("'", "'\\''") .. "'"
end

local function edit(presetPath, photoPath, workFolder)
    local s = checkedPreset(loadPreset(presetPath))
    local name = photoPath:match("([^/]*)$")
    local stem, extension = name:match("^(.*)(%.[^.]*)$")
    local copyPath = workFolder .. "/" .. (stem or name) .. "-Edit" .. (extension or "")
    copyFile(photoPath, copyPath)
    io.write("editor: ", s.value.externalEditorFullPath, "\n")
    io.write("format: ", s.value.externalEditingFormat, " at ", s.value.externalEditingFormat_dpi, " dpi\n")
    io.write("image: ", copyPath, "\n")
    io.flush()
    local _, how, code = os.execute(shellWord(s.value.externalEditorFullPath) .. " " .. shellWord(copyPath))
    if how ~= "exit" then
        fail("the editor ended by signal " .. tostring(code))
    end
    os.exit(code)
end

local mode = arg[1]
if mode == "dump" and arg[2] then
    dump(arg[2])
elseif mode == "edit" and arg[4] then
    edit(arg[2], arg[3], arg[4])
else
    fail("usage: catalogueHostSimulator.lua dump <preset> | edit <preset> <photo> <work folder>")
end
