ardour {
	["type"]    = "dsp",
	name        = "Orvenna Test Player",
	category    = "Utility",
	license     = "MIT",
	author      = "Ostrevane",
	description = [[Plays the stereo samples a session script has put into its shared memory, at the transport position.]]
}

-- Shared memory: int 0 holds the number of frames, floats from index 1 the interleaved samples.
local capacity = 2 * 48000 * 20

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_init (rate)
	self:shmem ():allocate (1 + capacity)
	self:shmem ():atomic_set_int (0, 0)
end

function dsp_run (ins, outs, n_samples)
	local shm = self:shmem ()
	local frames = shm:atomic_get_int (0)
	local data = shm:to_float (1):array ()
	local left = outs[1]:array ()
	local right = outs[2]:array ()
	local start = Session:transport_sample ()
	local rolling = Session:transport_rolling ()
	for i = 1, n_samples do
		local frame = start + i - 1
		if rolling and frame < frames then
			left[i] = data[2 * frame + 1]
			right[i] = data[2 * frame + 2]
		else
			left[i] = 0
			right[i] = 0
		end
	end
end
