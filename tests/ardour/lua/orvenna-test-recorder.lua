ardour {
	["type"]    = "dsp",
	name        = "Orvenna Test Recorder",
	category    = "Utility",
	license     = "MIT",
	author      = "Ostrevane",
	description = [[Passes its input through and, while the transport rolls, appends it and the transport sample of every block to its shared memory, as many frames as a session script asks for.]]
}

-- Shared memory, in 4-byte slots: int 0 the frames wanted, int 1 the frames recorded, int 2 the
-- blocks recorded, int 3 the capacity in frames, int 4 the capacity in blocks; from int 5 each
-- block's transport sample and length; then the left channel's samples, then the right channel's.
local capacity = 48000 * 20
local max_blocks = 16384
local block_base = 5
local left_base = block_base + 2 * max_blocks
local right_base = left_base + capacity

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_init (rate)
	local shm = self:shmem ()
	shm:allocate (right_base + capacity)
	for slot = 0, 2 do shm:atomic_set_int (slot, 0) end
	shm:atomic_set_int (3, capacity)
	shm:atomic_set_int (4, max_blocks)
end

function dsp_run (ins, outs, n_samples)
	for c = 1, 2 do
		if ins[c] ~= outs[c] then
			ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples)
		end
	end

	local shm = self:shmem ()
	local recorded = shm:atomic_get_int (1)
	local blocks = shm:atomic_get_int (2)
	local wanted = math.min (shm:atomic_get_int (0), capacity)
	if not Session:transport_rolling () or recorded >= wanted or blocks >= max_blocks then return end

	local n = math.min (n_samples, wanted - recorded)
	local block_table = shm:to_int (block_base):array ()
	block_table[2 * blocks + 1] = Session:transport_sample ()
	block_table[2 * blocks + 2] = n
	ARDOUR.DSP.copy_vector (shm:to_float (left_base + recorded), outs[1], n)
	ARDOUR.DSP.copy_vector (shm:to_float (right_base + recorded), outs[2], n)
	shm:atomic_set_int (2, blocks + 1)
	shm:atomic_set_int (1, recorded + n)
end
