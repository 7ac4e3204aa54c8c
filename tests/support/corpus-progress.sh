# shellcheck shell=bash
# Sourced by the end-to-end scripts that publish: keeps the run corpus's wins of levels 1 to 9 as a
# player's best times, each with its run beside the progress, as a player who won them would have them.

# keep_corpus_wins CORPUS GWSIM GWSTATE STATE_FOLDER: copies the nine won runs to STATE_FOLDER/runs/ as
# level-NN.gwrun, writes STATE_FOLDER/state.dat with their times (level 1 current, level 10 untouched)
# and prints the total the levels window then shows. Returns 1 when the progress cannot be written.
keep_corpus_wins() {
  local corpus=$1 gwsim=$2 gwstate=$3 folder=$4 level run ms line=$'1\t0\t' total=1000
  mkdir -p "$folder/runs"
  for level in 1 2 3 4 5 6 7 8 9; do
    run=$(printf 'level-%02d' "$level")
    cp "$corpus/$run-won.gwrun" "$folder/runs/$run.gwrun" || return 1
    ms=$("$gwsim" --replay "$corpus/$run-won.gwrun" | sed -E 's/.*"level_time_ms":([0-9]+),"ticks".*/\1/')
    line+="$((ms / 1000))"$'\t'
    total=$((total + ms / 1000))
  done
  line+=$'1000\t'
  printf '%s' "$line" | "$gwstate" encode --force "$folder/state.dat" >/dev/null || return 1
  echo "$total"
}
