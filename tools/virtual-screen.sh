# Sourced by the test scripts: with_virtual_screen <command...> runs a command under a private
# virtual X server, as the GUI tests need.
#
# -noreset: by default the server resets whenever its last client disconnects, and drops any client
# that connects during the reset. With test programs starting and ending in parallel that happens,
# and the dropped program dies of SIGPIPE or cannot open the display.
with_virtual_screen() {
    xvfb-run -a -s "-screen 0 2048x1536x24 -noreset" "$@"
}
