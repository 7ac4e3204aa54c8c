#!/bin/sh
# Starts Gatewarden from its own folder, where it finds its data and, one level up, its exit page.
here=$(dirname "$(readlink -f "$0")")
cd "$here/../lib/gatewarden/bin" || exit 2
exec ./gatewarden "$@"
