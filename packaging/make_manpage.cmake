# Writes the stuntcar(6) manual page from what the built program says of itself, so the page
# never disagrees with --help. Run as: cmake -DEXE=... -DOUT=... -DVERSION=... -P make_manpage.cmake
execute_process(COMMAND "${EXE}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} --help failed (${status})")
endif()

# roff reads a leading dot or quote as a request and a backslash as an escape.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")

string(TIMESTAMP today "%Y-%m-%d" UTC)
file(WRITE "${OUT}" ".TH STUNTCAR 6 \"${today}\" \"stuntcar ${VERSION}\" \"Games\"\n"
  ".SH NAME\nstuntcar \\- a 3D car stunt game\n"
  ".SH DESCRIPTION\n"
  "Pick a mode, a level and a car, and drive a stunt track of ramps, hammers, fans, rotors,\n"
  "boxes, stars, checkpoints and finishes. Without a display the game plays itself.\n"
  ".SH USAGE\n.nf\n${help}.fi\n"
  ".SH FILES\n"
  ".TP\n.I $XDG_DATA_HOME/stuntcar/prefs.sqlite3\n"
  "the saved progress and settings (\\fI~/.local/share/stuntcar\\fR when XDG_DATA_HOME is unset)\n"
  ".TP\n.I ../share/stuntcar\n"
  "the game's content, found beside the folder of the executable\n"
  ".SH ENVIRONMENT\n"
  ".TP\n.B STUNTCAR_CONTENT_DIR\n"
  "the folder of the game's content (levels, cars, adverts settings), overriding the installed copy\n"
  ".TP\n.B XDG_DATA_HOME\n"
  "where the saved settings folder is made\n")
