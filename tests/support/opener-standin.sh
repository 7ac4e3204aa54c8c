# Sourced by the end-to-end scripts: a recorder stands in for the desktop's opener, so an installed
# browser or a broken opener changes nothing. gw_standin_opener DIR LOG writes DIR/xdg-open, puts DIR
# first on PATH and names the same recorder in BROWSER; every address it is given is appended to LOG,
# one line each.
gw_standin_opener() {
  mkdir -p "$1"
  cat > "$1/xdg-open" <<REC
#!/bin/sh
printf '%s\n' "\$*" >> "$2"
REC
  chmod +x "$1/xdg-open"
  PATH="$1:$PATH"
  BROWSER="$1/xdg-open"
  export PATH BROWSER
}
