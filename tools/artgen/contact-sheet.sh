#!/bin/sh
# Makes contact sheets of the generated art at 2x zoom on the window background, plus a mock-up of the
# game window assembled from the sprites: contact-sheet.sh ARTGEN OUTDIR [CLPTOOL]
# With CLPTOOL the frames are unpacked from the written clip files, so the sheet shows what the game reads.
set -eu
artgen=$1
out=$2
clptool=${3:-}
png="$out/png"
rm -rf "$png" "$out/data" "$out/unpack"
mkdir -p "$png" "$out/zoom"
if [ -n "$clptool" ]; then
  "$artgen" "$out/data"
  for f in "$out"/data/CLP/*.clp "$out"/data/SKINS/*.clp; do
    name="$(basename "$(dirname "$f")")_$(basename "$f" .clp)"
    "$clptool" unpack "$f" "$out/unpack/$name" >/dev/null
    for i in "$out/unpack/$name"/image*.png; do
      n=$(basename "$i" .png)
      mv "$i" "$png/${name}_${n#image}.png"
    done
  done
else
  "$artgen" "$out/data" --png "$png"
fi
bg='#C0C0FF'

zoom() {  # zoom NAME... : 2x copies with nearest-neighbour scaling, labelled by name
  for n in "$@"; do
    for f in "$png/$n"_*.png; do
      b=$(basename "$f" .png)
      convert "$f" -filter point -resize 200% -set label "${b#*_}" "$out/zoom/$b.png"
    done
  done
}
sheet() {  # sheet FILE TILE GEOMETRY NAME...
  file=$1 tile=$2 geometry=$3
  shift 3
  rm -f "$out"/zoom/*.png
  zoom "$@"
  montage "$out"/zoom/*.png -background "$bg" -fill '#202060' -pointsize 12 -tile "$tile" -geometry "$geometry" "$out/$file"
}

sheet sprites.png 8x '80x80+4+4>' SKINS_1 SKINS_2 SKINS_3 SKINS_4 SKINS_vHole1 SKINS_vHole2 SKINS_vHole3 SKINS_hHole1 SKINS_hHole2 SKINS_hHole3 CLP_btclose CLP_btdown CLP_bthelp CLP_cmb1 CLP_cmb2 CLP_def_cbox
sheet buttons.png 3x +8+8 CLP_btNew CLP_btLevels CLP_btMore CLP_btExit CLP_def_btn CLP_edit CLP_def_edit
sheet pictures.png 2x +8+8 CLP_ExitPic CLP_NewLevel CLP_Logo1 CLP_Logo2 CLP_Logo3

# The game window (794 x 594 client area) with a level-5-like layout, laid out as the game places things.
p=$png
convert -size 794x594 "xc:$bg" \
  "$p/SKINS_hBar_0.png" -geometry +0+0 -composite "$p/SKINS_hBar_0.png" -geometry +0+490 -composite \
  "$p/SKINS_vBar_0.png" -geometry -3+10 -composite "$p/SKINS_vBar_0.png" -geometry +787+10 -composite \
  "$p/SKINS_h2_0.png" -geometry +7+245 -composite "$p/SKINS_h2_0.png" -geometry +397+245 -composite \
  "$p/SKINS_v2_0.png" -geometry +392+10 -composite "$p/SKINS_v2_0.png" -geometry +392+250 -composite \
  "$p/SKINS_hHole2_0.png" -geometry +150+243 -composite "$p/SKINS_hHole2_0.png" -geometry +560+243 -composite \
  "$p/SKINS_vHole2_0.png" -geometry +390+100 -composite "$p/SKINS_vHole2_0.png" -geometry +390+380 -composite \
  "$p/SKINS_1_0.png" -geometry +100+60 -composite "$p/SKINS_1_0.png" -geometry +160+150 -composite \
  "$p/SKINS_2_0.png" -geometry +500+80 -composite "$p/SKINS_2_0.png" -geometry +640+190 -composite \
  "$p/SKINS_3_0.png" -geometry +120+330 -composite "$p/SKINS_3_0.png" -geometry +250+420 -composite \
  "$p/SKINS_4_0.png" -geometry +520+300 -composite "$p/SKINS_4_0.png" -geometry +395+150 -composite \
  "$p/SKINS_4_0.png" -geometry +160+241 -composite "$p/SKINS_3_0.png" -geometry +386+120 -composite \
  "$p/CLP_btclose_0.png" -geometry +772+0 -composite "$p/CLP_btdown_1.png" -geometry +750+0 -composite \
  "$p/CLP_bthelp_0.png" -geometry +728+0 -composite \
  "$p/CLP_btNew_0.png" -geometry +5+524 -composite "$p/CLP_btLevels_1.png" -geometry +150+524 -composite \
  "$p/CLP_btMore_2.png" -geometry +295+524 -composite "$p/CLP_btExit_0.png" -geometry +440+524 -composite \
  -font 'Comic-Neue-Bold' -pointsize 32 -fill '#000080' -annotate +614+544 'Time:' -annotate +694+544 '42' \
  -annotate +614+581 'Level 5' "$out/game.png"
convert "$out/game.png" -filter point -resize 200% "$out/game-2x.png"

# The intro's end picture and a quit dialog (294 x 194 client area).
convert -size 400x400 "xc:$bg" "$p/CLP_Logo1_0.png" -geometry +30+0 -composite \
  "$p/CLP_Logo3_0.png" -geometry +90+100 -composite "$p/CLP_Logo2_0.png" -geometry +30+304 -composite "$out/intro.png"
convert -size 294x194 "xc:$bg" "$p/CLP_ExitPic_0.png" -geometry +15+5 -composite \
  "$p/CLP_def_btn_0.png" -geometry +17+158 -composite "$p/CLP_def_btn_1.png" -geometry +177+158 -composite \
  -font 'DejaVu-Sans-Oblique' -pointsize 20 -fill white -annotate +50+184 'Yes' -annotate +213+184 'No' \
  -filter point -resize 200% "$out/quit-2x.png"
# Everything on one page.
convert -background "$bg" "$out/sprites.png" "$out/buttons.png" "$out/pictures.png" \
  \( "$out/intro.png" -filter point -resize 200% \) "$out/quit-2x.png" "$out/game-2x.png" -gravity west -append +repage \
  "$out/contact-sheet.png"
echo "$out/contact-sheet.png"
