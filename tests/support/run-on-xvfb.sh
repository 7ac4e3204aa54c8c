#!/usr/bin/env bash
# Runs a command on a fresh Xvfb whose display number the server picks itself (-displayfd), so tests
# started in parallel never race for the same display; the server is stopped when the command ends.
# GW_XVFB_SCREEN sets the screen (default 1024x768x24). The tester's desktop scale does not reach the
# command: windows come at their own size unless the command asks for another.
set -u
. "$(dirname "$0")/xdo.sh"
unset GATEWARDEN_SCALE GDK_SCALE
xdo_xvfb "${GW_XVFB_SCREEN:-1024x768x24}" || exit 1
xdo_on_exit xdo_xvfb_stop
"$@"
