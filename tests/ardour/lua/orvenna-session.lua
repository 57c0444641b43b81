-- Drives one Ardour session for the host tests, run by ardour7-lua:
--
--   ardour7-lua orvenna-session.lua SESSION_DIR FORMAT INPUT.f32 FRAMES STEP...
--
-- FORMAT is VST3 or LV2. When SESSION_DIR does not exist, a 44.1 kHz session is created there with
-- one stereo track "Drums": the "Orvenna Test Player" (which plays INPUT.f32, raw interleaved
-- stereo floats, at the transport position) followed by Orvenna. An existing session is opened
-- as saved, and the player is given INPUT.f32 again (its samples are not part of the session).
--
-- The steps run in order; results are printed as tab-separated lines starting with "@":
--   describe            the scanner's entries, the insert's buses and latency, its controls and programs
--   program=NAME        selects a program or preset by name
--   set=LABEL=VALUE     sets a control to VALUE in Ardour's units (normalised for VST3, plain for LV2)
--   values              every control's value as Ardour holds it
--   bypass=on|off       deactivates or activates the insert
--   looprange=START,END saves the session with START to END (frames) as its loop range, which it is
--                       from the session's next opening on; no save may follow it
--   loop=PASSES,FILE    rolls the transport in the session's loop range from its start until a
--                       recorder after Orvenna has taken PASSES times the loop's length; writes what it
--                       took to FILE (raw interleaved stereo floats) and reports the range as "looped"
--                       and each block it took as "block", its transport sample and length
--   from=FRAME          makes the following exports start at FRAME instead of the session start
--   export=FILE         exports FRAME (or the session start) to FRAMES as a 32-bit float WAV; only
--                       further exports (and from) may follow it
--   savepreset=NAME     saves the current settings as an Ardour user preset
--   lastpreset          the preset Ardour last loaded into the insert
--   save                saves the session

local session_dir, format, input_path, frames = arg[1], arg[2], arg[3], math.tointeger (tonumber (arg[4]))
local steps = {}
for i = 5, #arg do steps[#steps + 1] = arg[i] end

local export_preset_id = "8e4b1c52-3f7d-4a0b-b6a2-6d9f0e1c7a44"
local vst3_uid = "ABCDEF019182FAEB4F7374764F72766E"
local lv2_uri = "https://ostrevane.com/plugins/orvenna"
local session_name = "orvenna"
local track_name = "Drums"
local player_name = "Orvenna Test Player"
local recorder_name = "Orvenna Test Recorder"
local loop_range_name = "Orvenna Loop"

local function report (...)
	print ("@" .. table.concat ({ ... }, "\t"))
	-- Out before anything that may follow, Ardour's teardown included.
	io.stdout:flush ()
end

local function fail (message)
	report ("error", message)
	error (message)
end

local function plugin_type ()
	if format == "VST3" then return ARDOUR.PluginType.VST3 end
	return ARDOUR.PluginType.LV2
end

local function plugin_id ()
	if format == "VST3" then return vst3_uid end
	return lv2_uri
end

-- A Dummy backend without systemic latency, so that the transport position is what the track plays.
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_buffer_size (512)

local function directory_exists (path)
	return ARDOUR.LuaAPI.file_test (path, ARDOUR.LuaAPI.FileTest.IsDir)
end

local function create_track ()
	local track = Session:new_audio_track (2, 2, nil, 1, track_name, ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()
	track:input ():disconnect_all (nil)
	local player = ARDOUR.LuaAPI.new_luaproc (Session, player_name)
	if player:isnil () then fail ("the test player script was not found") end
	track:add_processor_by_index (player, 0, nil, true)
	local orvenna = ARDOUR.LuaAPI.new_plugin (Session, plugin_id (), plugin_type (), "")
	if orvenna:isnil () then fail ("Ardour cannot instantiate Orvenna " .. format) end
	track:add_processor_by_index (orvenna, 1, nil, true)
	return track
end

if directory_exists (session_dir) then
	if not load_session (session_dir, session_name) then fail ("cannot open the session") end
else
	if not create_session (session_dir, session_name, 44100) then fail ("cannot create the session") end
	create_track ()
end

local track = Session:route_by_name (track_name)
if track:isnil () then fail ("no track " .. track_name) end
local player = track:nth_plugin (0)
local orvenna = track:nth_plugin (1)
if player:isnil () or orvenna:isnil () then fail ("the track lacks its plug-ins") end
local insert = orvenna:to_insert ()
local plugin = insert:plugin (0)

local function load_input ()
	local file = io.open (input_path, "rb")
	if not file then fail ("cannot read " .. input_path) end
	local bytes = file:read ("a")
	file:close ()
	if #bytes ~= 8 * frames then fail ("the input holds " .. #bytes .. " bytes, not " .. 8 * frames) end
	local shm = player:to_insert ():plugin (0):to_luaproc ():shmem ()
	local data = shm:to_float (1):array ()
	for i = 1, 2 * frames do
		data[i] = string.unpack ("<f", bytes, 4 * i - 3)
	end
	shm:atomic_set_int (0, frames)
end

local function controls ()
	local list = {}
	local automatable = orvenna:to_automatable ()
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		-- LV2's designated ports (free-wheeling, enable) are the host's, not the plug-in's controls.
		if control:name () ~= "hidden" then
			list[#list + 1] = control
		end
	end
	return list
end

local function control_by_label (label)
	for _, control in ipairs (controls ()) do
		if control:desc ().label == label then return control end
	end
	fail ("no control " .. label)
end

local function programs ()
	local names = {}
	if format == "VST3" then
		-- Ardour lists a VST3 plug-in's programs as presets "VST3-P:<class id>:<index>".
		local index = 0
		while true do
			local preset = plugin:preset_by_uri (string.format ("VST3-P:%s:%04d", vst3_uid, index))
			if not preset or not preset.valid then break end
			names[#names + 1] = preset.label
			index = index + 1
		end
	else
		for preset in plugin:get_info ():get_presets (false):iter () do
			names[#names + 1] = preset.label
		end
	end
	return names
end

local function describe ()
	for info in ARDOUR.LuaAPI.list_plugins ():iter () do
		if info.unique_id == plugin_id () then
			report ("scanned", ARDOUR.PluginType.name (info.type), info.name, info.creator, info.category,
			        info.n_inputs:n_audio (), info.n_outputs:n_audio ())
		end
	end
	report ("insert", plugin:name (), plugin:maker (), insert:input_streams ():n_audio (),
	        insert:output_streams ():n_audio (), insert:signal_latency ())
	for _, control in ipairs (controls ()) do
		local desc = control:desc ()
		report ("control", desc.label, desc.toggled and "switch" or "value")
	end
	for _, name in ipairs (programs ()) do report ("program", name) end
end

local function wait_for_host ()
	-- Ardour takes a VST3 plug-in's new values in on a later process cycle.
	sleep (1)
end

local function select_program (name)
	local preset = plugin:preset_by_label (name)
	if not preset or not preset.valid then fail ("no program " .. name) end
	if not plugin:load_preset (preset) then fail ("Ardour could not load " .. name) end
	wait_for_host ()
end

-- Ardour 7.3's export now and then corrupts its heap (also in a session without any plug-in; it
-- shows later, for example when the exporter's PortExportChannel is freed). So a run's exports are
-- its last steps (each needs an exporter of its own: a second run of one writes an empty file), and
-- the process ends right after them without tearing anything down.
local exporter = nil
local export_start = 0

local function export_to (path)
	local folder = path .. ".d"
	os.execute ("mkdir -p '" .. folder .. "'")
	exporter = Session:simple_export ()
	if not exporter:set_preset (export_preset_id) then fail ("the export preset is missing") end
	exporter:set_folder (folder)
	exporter:set_name ("orvenna")
	exporter:set_range (export_start, frames)
	if not exporter:check_outputs () then fail ("nothing to export") end
	if not exporter:run_export () then fail ("the export failed") end
	local listing = io.popen ("ls '" .. folder .. "'")
	local name = listing:read ("l")
	listing:close ()
	if not name then fail ("the export wrote no file") end
	os.rename (folder .. "/" .. name, path)
	os.remove (folder)
	report ("exported", path)
end

local function wait_until (condition, seconds, what)
	for _ = 1, 10 * seconds do
		if condition () then return end
		sleep (0.1)
	end
	fail ("timed out waiting for " .. what)
end

-- The recorder's shared memory: see orvenna-test-recorder.lua.
local function write_recording (shm, path)
	local recorded, blocks = shm:atomic_get_int (1), shm:atomic_get_int (2)
	local capacity, max_blocks = shm:atomic_get_int (3), shm:atomic_get_int (4)
	local block_table = shm:to_int (5):array ()
	for b = 1, blocks do
		report ("block", block_table[2 * b - 1], block_table[2 * b])
	end
	local left = shm:to_float (5 + 2 * max_blocks):array ()
	local right = shm:to_float (5 + 2 * max_blocks + capacity):array ()
	local file = io.open (path, "wb")
	if not file then fail ("cannot write " .. path) end
	local chunk = {}
	for i = 1, recorded do
		chunk[#chunk + 1] = string.pack ("<ff", left[i], right[i])
		if #chunk == 4096 or i == recorded then
			file:write (table.concat (chunk))
			chunk = {}
		end
	end
	file:close ()
	report ("recorded", path, recorded)
end

-- Ardour 7.3's Lua cannot mark a range as the loop range: the range is added and saved, and the
-- saved session file is edited to make it the loop range, which it is from the next opening on.
local loop_range_saved = false

local function add_loop_range (value)
	local first, last = value:match ("^(%d+),(%d+)$")
	if not last then fail ("looprange wants START,END") end
	local range = Session:locations ():add_range (Temporal.timepos_t (math.tointeger (tonumber (first))),
	                                              Temporal.timepos_t (math.tointeger (tonumber (last))))
	range:set_name (loop_range_name)
	if Session:save_state ("", false, false, false, false, false) ~= 0 then fail ("cannot save the session") end
	local path = session_dir .. "/" .. session_name .. ".ardour"
	local file = io.open (path, "rb")
	if not file then fail ("cannot read " .. path) end
	local xml = file:read ("a")
	file:close ()
	local edited, count = xml:gsub ('(<Location [^>]*name="' .. loop_range_name .. '"[^>]*flags=")IsRangeMarker"', '%1IsAutoLoop,IsHidden"')
	if count ~= 1 then fail ("the saved session holds no range " .. loop_range_name) end
	file = io.open (path, "wb")
	if not file then fail ("cannot write " .. path) end
	file:write (edited)
	file:close ()
	loop_range_saved = true
end

local function loop_and_record (value)
	local passes, path = value:match ("^(%d+),(.+)$")
	if not path then fail ("loop wants PASSES,FILE") end
	local range = Session:locations ():auto_loop_location ()
	if not range then fail ("the session has no loop range") end
	local first, last = range:start ():samples (), range:_end ():samples ()
	local wanted = math.tointeger (tonumber (passes)) * (last - first)

	local recorder = ARDOUR.LuaAPI.new_luaproc (Session, recorder_name)
	if recorder:isnil () then fail ("the test recorder script was not found") end
	track:add_processor_by_index (recorder, 2, nil, true)
	local shm = recorder:to_insert ():plugin (0):to_luaproc ():shmem ()
	if wanted > shm:atomic_get_int (3) then fail ("the recorder cannot hold " .. passes .. " passes") end

	Session:request_locate (first, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	wait_until (function () return Session:transport_sample () == first end, 10, "the locate")
	shm:atomic_set_int (0, wanted)
	Session:request_play_loop (true, true)
	wait_until (function () return shm:atomic_get_int (1) >= wanted end, 10 + 3 * wanted // 44100, "the recording")
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	wait_until (function () return not Session:transport_rolling () end, 10, "the transport to stop")
	report ("looped", first, last)
	write_recording (shm, path)
end

local function run_step (step)
	local command, value = step:match ("^([^=]+)=?(.*)$")
	if command == "describe" then
		describe ()
	elseif command == "program" then
		select_program (value)
	elseif command == "set" then
		local label, number = value:match ("^(.*)=([^=]+)$")
		control_by_label (label):set_value (tonumber (number), PBD.GroupControlDisposition.NoGroup)
		wait_for_host ()
	elseif command == "values" then
		for _, control in ipairs (controls ()) do
			report ("value", control:desc ().label, string.format ("%.9g", control:get_value ()))
		end
	elseif command == "bypass" then
		if value == "on" then orvenna:deactivate () else orvenna:activate () end
	elseif command == "export" then
		export_to (value)
	elseif command == "looprange" then
		add_loop_range (value)
	elseif command == "loop" then
		loop_and_record (value)
	elseif command == "from" then
		export_start = math.tointeger (tonumber (value))
	elseif command == "savepreset" then
		local preset = plugin:save_preset (value)
		if not preset or not preset.valid then fail ("Ardour could not save the preset " .. value) end
	elseif command == "lastpreset" then
		report ("lastpreset", plugin:last_preset ().label)
	elseif command == "save" then
		if loop_range_saved then fail ("a save would take the loop range back") end
		if Session:save_state ("", false, false, false, false, false) ~= 0 then fail ("cannot save the session") end
	else
		fail ("unknown step " .. step)
	end
	report ("done", step)
end

load_input ()
for _, step in ipairs (steps) do
	if exporter and not step:match ("^export=") and not step:match ("^from=") then
		fail ("the exports must be the last steps")
	end
	run_step (step)
end
if not exporter then
	-- Orvenna is taken out of the session and deleted, as when a user removes it.
	track:remove_processor (orvenna, nil, true)
	orvenna, insert, plugin = nil, nil, nil
	collectgarbage ()
	sleep (0.5)
	close_session ()
end
report ("finished")
os.exit (0, false)
